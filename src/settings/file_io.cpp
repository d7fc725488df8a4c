#include "settings/file_io.h"

namespace snaplore::settings {
namespace {

const char* Reason(IoError e) {
  switch (e) {
    case IoError::NoError: return "no error";
    case IoError::NotFound: return "it does not exist";
    case IoError::Locked: return "another program is using it";
    case IoError::ReadOnly: return "it is read-only";
    case IoError::NoSpace: return "the disk is full";
    case IoError::IsFolder: return "it is a folder";
    case IoError::Other: return "the system refused";
  }
  return "the system refused";
}

// Runs step until it succeeds, fails for another reason than a lock, or the
// policy's budget is spent.
template <class Step>
IoResult WaitingOutLocks(FileSystem& fs, const RetryPolicy& policy, Step step) {
  const auto deadline = fs.Now() + policy.budget;
  for (;;) {
    IoResult r = step();
    if (r.error != IoError::Locked || fs.Now() >= deadline) return r;
    fs.Sleep(policy.pause);
  }
}

}  // namespace

std::string DescribeFailure(std::string_view what, const std::string& path, const IoResult& r) {
  std::string m = "Cannot ";
  m.append(what).append(" ").append(path).append(": ").append(Reason(r.error));
  if (!r.detail.empty() && r.error == IoError::Other) m.append(" (").append(r.detail).append(")");
  m.append(".");
  return m;
}

std::string TemporaryPathFor(const std::string& path) { return path + ".snaplore-new"; }

Status ReadFileWaiting(FileSystem& fs, const std::string& path, std::string& bytes,
                       const RetryPolicy& policy) {
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Read(path, bytes); });
  if (!r.ok()) {
    bytes.clear();
    return Status::Fail(DescribeFailure("read", path, r));
  }
  return Status::Ok();
}

Status ReplaceFileSafely(FileSystem& fs, const std::string& path, std::string_view bytes,
                         const RetryPolicy& policy) {
  bool superseded = false;
  return ReplaceFileIfUnchanged(fs, path, bytes, nullptr, superseded, policy);
}

Status ReplaceFileIfUnchanged(FileSystem& fs, const std::string& asked, std::string_view bytes,
                              const std::function<bool()>& stillCurrent, bool& superseded,
                              const RetryPolicy& policy) {
  superseded = false;
  const std::string path = fs.ReplacedPath(asked);
  const FileInfo target = fs.Stat(path);
  if (target.folder) return Status::Fail(DescribeFailure("write", path, IoResult::Fail(IoError::IsFolder)));
  if (target.exists && target.readOnly) {
    return Status::Fail(DescribeFailure("write", path, IoResult::Fail(IoError::ReadOnly)));
  }
  const std::string temp = TemporaryPathFor(path);
  auto giveUp = [&](const IoResult& r) {
    (void)fs.Remove(temp);
    return Status::Fail(DescribeFailure("write", path, r));
  };

  std::unique_ptr<WritableFile> file;
  IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Create(temp, file); });
  if (!r.ok()) {
    if (r.error == IoError::NotFound) return Status::Fail("Cannot write " + path + ": its folder does not exist.");
    return giveUp(r);  // a stale temporary file goes too, when it can
  }
  r = file->Write(bytes);
  if (r.ok()) r = file->Flush();
  const IoResult closed = file->Close();
  file.reset();
  if (r.ok()) r = closed;
  if (!r.ok()) return giveUp(r);
  if (target.exists) {
    r = fs.CopyAttributes(path, temp);
    if (!r.ok()) return giveUp(r);
  }
  if (stillCurrent && !stillCurrent()) {
    superseded = true;
    (void)fs.Remove(temp);
    return Status::Fail("Cannot write " + path + ": another program changed it meanwhile.");
  }
  r = WaitingOutLocks(fs, policy, [&] { return fs.Rename(temp, path); });
  if (!r.ok()) return giveUp(r);
  return Status::Ok();
}

Status CopyFileSafely(FileSystem& fs, const std::string& source, const std::string& destination,
                      const RetryPolicy& policy) {
  const FileInfo info = fs.Stat(source);
  if (info.folder) return Status::Fail(DescribeFailure("copy", source, IoResult::Fail(IoError::IsFolder)));
  std::string bytes;
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Read(source, bytes); });
  if (!r.ok()) return Status::Fail(DescribeFailure("copy", source, r));
  return ReplaceFileSafely(fs, destination, bytes, policy);
}

Status RemoveFileWaiting(FileSystem& fs, const std::string& path, const RetryPolicy& policy) {
  const FileInfo info = fs.Stat(path);
  if (!info.exists) return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::NotFound)));
  if (info.folder) return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::IsFolder)));
  if (info.readOnly) return Status::Fail(DescribeFailure("delete", path, IoResult::Fail(IoError::ReadOnly)));
  const IoResult r = WaitingOutLocks(fs, policy, [&] { return fs.Remove(path); });
  if (!r.ok()) return Status::Fail(DescribeFailure("delete", path, r));
  return Status::Ok();
}

Status MakeFolderOn(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.Stat(path);
  if (info.folder) return Status::Ok();
  if (info.exists) {
    return Status::Fail("Cannot create the folder " + path + ": a file of that name exists.");
  }
  const IoResult r = fs.MakeFolder(path);
  if (!r.ok()) {
    // Another program may have made it in the meantime.
    if (fs.Stat(path).folder) return Status::Ok();
    if (r.error == IoError::NotFound) {
      return Status::Fail("Cannot create the folder " + path + ": its parent folder does not exist.");
    }
    return Status::Fail(DescribeFailure("create the folder", path, r));
  }
  return Status::Ok();
}

}  // namespace snaplore::settings
