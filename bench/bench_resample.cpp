// Resampler speed: Snaplore's ResizePicture against OpenCV's cv::resize with
// INTER_AREA and against a plain transcription of the definition, on the same
// screenshots, with one thread and with all cores. Medians of repeated runs.
// Usage: bench_resample --out DIR   (writes DIR/resample.json)
// The Windows build has no OpenCV: it times Snaplore and the transcription only,
// and writes null for OpenCV's figures.
#if SNAPLORE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "src/pictures/mod_image.h"
#include "tests/pictures/patterns.h"
#include "tests/pictures/resize_oracle.h"

using namespace snaplore::pictures;

using snaplore::bench::MedianMs;

namespace {

#if SNAPLORE_BENCH_OPENCV
cv::Mat ToMat(const Picture& p) {
  cv::Mat m(p.height, p.width, CV_8UC3);
  for (int y = 0; y < p.height; ++y) {
    auto* row = m.ptr<unsigned char>(y);
    for (int x = 0; x < p.width; ++x) {
      const Colour c = p.At(x, y);
      row[3 * x] = static_cast<unsigned char>(c >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(c);
    }
  }
  return m;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string out = snaplore::bench::OutDir(argc, argv);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  struct Source { int w, h; };
  const Source sources[] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  const int targets[] = {512, 1024};

  std::string json = "[\n";
  std::printf("%-10s %-10s %7s %12s %12s %7s %16s\n", "source", "target", "threads", "snaplore_ms", "opencv_ms",
              "ratio", "transcription_ms");
  bool first = true;
  for (const Source& s : sources) {
    const Picture src = testing::MakePattern(s.w, s.h, testing::Pattern::Random, 1);
#if SNAPLORE_BENCH_OPENCV
    const cv::Mat mat = ToMat(src);
#endif
    for (int t : targets) {
      const int runs = s.w >= 2560 ? 9 : 15;
      const double plain = MedianMs(2, [&] { volatile auto p = oracle::Resize(src, t, t).pixels[0]; (void)p; });
      for (int threads : {1, cores}) {
#if SNAPLORE_BENCH_OPENCV
        cv::setNumThreads(threads);
#endif
        ResizeOptions options;
        options.threads = threads;
        Picture result;
        const double ours = MedianMs(runs, [&] { (void)ResizePicture(src, t, t, result, options); });
#if SNAPLORE_BENCH_OPENCV
        cv::Mat dst;
        const double theirs = MedianMs(runs, [&] { cv::resize(mat, dst, cv::Size(t, t), 0, 0, cv::INTER_AREA); });
        const double ratio = ours / theirs;
        char opencv[64];
        std::snprintf(opencv, sizeof opencv, "\"opencv_ms\": %.3f, \"ratio\": %.3f", theirs, ratio);
#else
        const double theirs = 0, ratio = 0;
        const char opencv[] = "\"opencv_ms\": null, \"ratio\": null";
#endif
        const std::string source = std::to_string(s.w) + "x" + std::to_string(s.h);
        const std::string target = std::to_string(t) + "x" + std::to_string(t);
        std::printf("%-10s %-10s %7d %12.2f %12.2f %7.2f %16.1f\n", source.c_str(), target.c_str(), threads, ours,
                    theirs, ratio, plain);
        char rec[512];
        std::snprintf(rec, sizeof rec,
                      "  {\"source\": \"%s\", \"target\": \"%s\", \"threads\": %d, \"snaplore_ms\": %.3f, "
                      "%s, \"transcription_ms\": %.3f}",
                      source.c_str(), target.c_str(), threads, ours, opencv, plain);
        json += (first ? "" : ",\n") + std::string(rec);
        first = false;
      }
    }
  }
  json += "\n]\n";
  std::ofstream(out + "/resample.json") << json;
  std::printf("Wrote %s/resample.json\n", out.c_str());
  return 0;
}
