#pragma once
// A photo shown as a thumbnail needs only each 8 x 8 block's mean, yet at
// its smallest scale the library still works through every coefficient of
// the file as its general decoder does. The common kind of file (one
// interleaved baseline Huffman scan, 8-bit grey or YCbCr, colour subsampled
// by at most two) is decoded here straight from its entropy-coded data:
// each block gives the mean of its pixels, or for subsampled colour the
// means of its halves or quarters, from its low terms; every other term is
// skipped as its code is read.
//
// The library reads the header; what it found decides whether the scan can
// be decoded here. What the library refuses when it starts decoding (more
// than 10 blocks in an MCU, a table it rejects) is not decoded here either,
// so that a file gets the library's verdict at every scale. Damaged data is
// not mended here: Decode reports it and the caller decodes with the
// library, which recovers what it can.
#include <QImage>

#include <cstddef>
#include <functional>
#include <memory>

struct jpeg_decompress_struct;

class TEighthScaleDecoder {
public:
  // The header and the tables as the library read them up to the scan.
  explicit TEighthScaleDecoder(const jpeg_decompress_struct& cinfo);
  ~TEighthScaleDecoder();
  TEighthScaleDecoder(const TEighthScaleDecoder&) = delete;
  TEighthScaleDecoder& operator=(const TEighthScaleDecoder&) = delete;

  // Whether the scan is of the kind decoded here.
  bool Usable() const { return FTables != nullptr; }
  // The size of the result: an eighth of the image's, rounded up.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Decodes the scan's entropy-coded data (from the first byte after the
  // scan header to the end of the file) into image, which has Width() x
  // Height() pixels in Format_RGB888. rowsDone gets the number of rows
  // finished after each band of rows; it may throw to stop. Returns false
  // when the data is damaged or ends early.
  bool Decode(const unsigned char* data, std::size_t size, QImage& image,
              const std::function<void(int rows)>& rowsDone) const;

  struct TTables;

private:
  std::unique_ptr<TTables> FTables;
  int FWidth = 0;
  int FHeight = 0;
};
