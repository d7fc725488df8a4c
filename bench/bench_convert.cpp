// Whole screenshot conversion: Snaplore's ConvertScreenshot (read, archive copy,
// 1024 x 1024 texture and 512 x 512 book art, each written through a temporary
// file, screenshot removed) against the same file work done with OpenCV (imread,
// two INTER_AREA resizes, two imwrite, copy, delete), on the same screenshot in a
// temporary game folder, with one thread and with all cores. Medians.
// Usage: bench_convert --out DIR   (writes DIR/convert.json)
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "src/pictures/bmp.h"
#include "src/pictures/convert_screenshot.h"
#include "src/settings/file_io.h"
#include "src/settings/game.h"
#include "tests/pictures/patterns.h"

using namespace snaplore::pictures;
namespace fs = std::filesystem;

using snaplore::bench::MedianMs;

namespace {

// The newest screenshot, number 0, as the watcher hands it on with 1024 selected.
ScreenshotJob Job() {
  ScreenshotJob job;
  job.baseName = "ScreenShot";
  job.number = 0;
  job.textureSize = 1024;
  return job;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A screenshot-like picture: smooth bands with some noise, as the game's are
// rather than pure noise.
Picture Screenshot(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<std::size_t>(w) * h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned n = rng() & 15;
      p.pixels[static_cast<std::size_t>(y) * w + x] =
          ((x * 255 / w + n) & 0xFF) | (((y * 255 / h + n) & 0xFF) << 8) | ((((x + y) / 8 + n) & 0xFF) << 16);
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = snaplore::bench::OutDir(argc, argv);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::random_device rd;
  const fs::path game = fs::temp_directory_path() / ("snaplore-bench-convert-" + std::to_string(rd()));
  fs::create_directories(game / "Data Files" / "Textures");
  const auto utf8 = game.u8string();
  const snaplore::settings::Game folder{std::string(utf8.begin(), utf8.end()),
                                        snaplore::settings::SystemFileSystem()};
  const std::string ini = "[General]\r\nScreen Shot Base Name=ScreenShot\r\nScreen Shot Index=1\r\n";

  std::string json = "[\n";
  bool first = true;
  std::printf("%-10s %-22s %7s %12s %12s %7s\n", "source", "target", "threads", "snaplore_ms", "opencv_ms", "ratio");
  struct Size { int w, h; };
  for (const Size s : {Size{1920, 1080}, Size{3840, 2160}}) {
    const std::string bytes = EncodeBmp(Screenshot(s.w, s.h));
    const fs::path shot = game / "ScreenShot 0.bmp";
    auto fresh = [&] {
      fs::remove_all(game / "Screenshots");
      WriteFile(game / "Morrowind.ini", ini);
      WriteFile(shot, bytes);
    };
    for (int threads : {1, cores}) {
      cv::setNumThreads(threads);
      ResizeOptions options;
      options.threads = threads;
      bool ok = true;
      ConversionBuffers buffers;  // as the window keeps them for its session
      const double ours = MedianMs(9, fresh, [&] {
        ok = ok && ConvertScreenshot(folder, Job(), options, &buffers).kind == ConversionResult::Kind::Converted;
      });
      if (!ok) {
        std::fprintf(stderr, "bench_convert: the conversion failed\n");
        return 1;
      }
      const double theirs = MedianMs(9, fresh, [&] {
        const cv::Mat img = cv::imread(shot.string(), cv::IMREAD_COLOR);
        cv::Mat texture, bookArt;
        cv::resize(img, texture, cv::Size(1024, 1024), 0, 0, cv::INTER_AREA);
        cv::resize(img, bookArt, cv::Size(512, 512), 0, 0, cv::INTER_AREA);
        cv::imwrite((game / "Data Files" / "Textures" / "kel_tx_photo_0.bmp").string(), texture);
        fs::create_directories(game / "Data Files" / "BookArt");
        cv::imwrite((game / "Data Files" / "BookArt" / "Photo 1.bmp").string(), bookArt);
        fs::create_directories(game / "Screenshots");
        fs::copy_file(shot, game / "Screenshots" / "ScreenShot 0_0.bmp", fs::copy_options::overwrite_existing);
        fs::remove(shot);
      });
      const double ratio = ours / theirs;
      const std::string source = std::to_string(s.w) + "x" + std::to_string(s.h);
      const std::string target = "1024x1024+512x512";
      std::printf("%-10s %-22s %7d %12.2f %12.2f %7.2f\n", source.c_str(), target.c_str(), threads, ours, theirs, ratio);
      char rec[512];
      std::snprintf(rec, sizeof rec,
                    "  {\"source\": \"%s\", \"target\": \"%s\", \"threads\": %d, \"snaplore_ms\": %.3f, "
                    "\"opencv_ms\": %.3f, \"ratio\": %.3f}",
                    source.c_str(), target.c_str(), threads, ours, theirs, ratio);
      json += (first ? "" : ",\n") + std::string(rec);
      first = false;
    }
  }
  json += "\n]\n";
  std::error_code ec;
  fs::remove_all(game, ec);
  std::ofstream(out + "/convert.json") << json;
  std::printf("Wrote %s/convert.json\n", out.c_str());
  return 0;
}
