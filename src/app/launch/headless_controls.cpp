#include "app/launch/headless_controls.h"

#include <utility>

#include "files/path_sentence.h"

namespace snaplore::app::launch {

std::string NoticeLine(std::string_view notice) {
  const std::string joined = files::OnOneLine(notice);
  return joined.empty() ? "snaplore:" : "snaplore: " + joined;
}

HeadlessControls::HeadlessControls(const LaunchOptions& options, LineOut out)
    : album_(options.album),
      textureSize_(options.textureSize),
      loopPictures_(options.loopPictures),
      out_(std::move(out)) {}

void HeadlessControls::ShowMessage(const std::string& text, const std::string&, MessageIcon) {
  out_(NoticeLine(text));
}

}  // namespace snaplore::app::launch
