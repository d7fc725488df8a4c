#include "files/paced_file_system.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace snaplore::files {
namespace {

class PacedReadableFile final : public ReadableFile {
 public:
  PacedReadableFile(std::unique_ptr<ReadableFile> inner, std::size_t piece,
                    std::function<void()> between)
      : inner_(std::move(inner)), piece_(piece), between_(std::move(between)) {}
  std::uint64_t Size() const override { return inner_->Size(); }
  IoResult Read(char* to, std::size_t room, std::size_t& got) override {
    IoResult r = inner_->Read(to, std::min(room, piece_), got);
    if (r.ok() && got > 0 && between_) between_();
    return r;
  }

 private:
  std::unique_ptr<ReadableFile> inner_;
  std::size_t piece_;
  std::function<void()> between_;
};

class PacedWritableFile final : public WritableFile {
 public:
  PacedWritableFile(std::unique_ptr<WritableFile> inner, std::size_t piece,
                    std::function<void()> between)
      : inner_(std::move(inner)), piece_(piece), between_(std::move(between)) {}
  IoResult Write(std::string_view bytes) override {
    for (std::size_t at = 0; at < bytes.size(); at += piece_) {
      if (at > 0 && between_) between_();
      if (IoResult r = inner_->Write(bytes.substr(at, piece_)); !r.ok()) return r;
    }
    return IoResult::Ok();
  }
  IoResult Flush() override { return inner_->Flush(); }
  IoResult Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<WritableFile> inner_;
  std::size_t piece_;
  std::function<void()> between_;
};

}  // namespace

PacedFileSystem::PacedFileSystem(FileSystem& inner, std::size_t piece,
                                 std::function<void()> between)
    : inner_(inner), piece_(std::max<std::size_t>(piece, 1)), between_(std::move(between)) {}

IoResult PacedFileSystem::Read(const std::string& path, std::string& bytes) {
  std::uint64_t size = 0;
  return ReadPart(path, bytes, UINT64_MAX, size);
}

IoResult PacedFileSystem::ReadPart(const std::string& path, std::string& bytes, std::uint64_t limit,
                                   std::uint64_t& size) {
  std::unique_ptr<ReadableFile> file;
  IoResult r = Open(path, file);
  if (!r.ok()) return r;
  size = file->Size();
  return ReadOpenFile(*file, bytes, limit, piece_);
}

IoResult PacedFileSystem::Open(const std::string& path, std::unique_ptr<ReadableFile>& file) {
  std::unique_ptr<ReadableFile> inner;
  IoResult r = inner_.Open(path, inner);
  if (r.ok()) file = std::make_unique<PacedReadableFile>(std::move(inner), piece_, between_);
  return r;
}

IoResult PacedFileSystem::Create(const std::string& path, std::unique_ptr<WritableFile>& file) {
  std::unique_ptr<WritableFile> inner;
  IoResult r = inner_.Create(path, inner);
  if (r.ok()) file = std::make_unique<PacedWritableFile>(std::move(inner), piece_, between_);
  return r;
}

IoResult PacedFileSystem::CreateExclusive(const std::string& path,
                                          std::unique_ptr<WritableFile>& file) {
  std::unique_ptr<WritableFile> inner;
  IoResult r = inner_.CreateExclusive(path, inner);
  if (r.ok()) file = std::make_unique<PacedWritableFile>(std::move(inner), piece_, between_);
  return r;
}

}  // namespace snaplore::files
