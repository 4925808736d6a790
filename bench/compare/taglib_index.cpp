// The peer of BM_Mp3IndexFolder: reads title, artist, album and bit rate of
// every MP3 file of a folder with TagLib (tags and audio properties), warm
// cache, one thread. Writes the rows as the benchmark does and prints the
// processor nanoseconds (user and system) per file of the best of three
// passes, as the benchmark's own time is taken.
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double ProcessSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s folder rows.tsv\n", argv[0]);
    return 2;
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.path().extension() == ".mp3")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no MP3 files in %s\n", argv[1]);
    return 1;
  }

  const auto pass = [&](std::vector<std::string>* rows) {
    for (const std::string& file : files) {
      TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Average);
      if (ref.isNull() || !ref.tag())
        continue;
      const TagLib::Tag* tag = ref.tag();
      const int bitRate = ref.audioProperties() ? ref.audioProperties()->bitrate() : 0;
      if (rows) {
        const std::string name = std::filesystem::path(file).filename().string();
        rows->push_back(name + "\t" + tag->title().to8Bit(true) + "\t" +
                        tag->artist().to8Bit(true) + "\t" + tag->album().to8Bit(true) + "\t" +
                        std::to_string(bitRate) + "\n");
      }
    }
  };

  std::vector<std::string> rows;
  pass(&rows);  // warms the cache
  std::ofstream out(argv[2], std::ios::binary);
  for (const std::string& row : rows)
    out << row;

  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double start = ProcessSeconds();
    pass(nullptr);
    best = std::min(best, ProcessSeconds() - start);
  }
  std::printf("%.0f\n", best * 1e9 / static_cast<double>(files.size()));
  return 0;
}
