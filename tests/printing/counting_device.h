#pragma once
// A QBuffer that records how it is used (each read and write with its
// position and size, each seek) and can be told to fall short, so that the
// tests see exactly what a wrapper passes on to the device below it.
#include <QBuffer>

#include <vector>

class CountingDevice : public QBuffer {
public:
  struct Access {
    qint64 pos;
    qint64 size;
  };

  explicit CountingDevice(const QByteArray& initial = {})
  {
    setData(initial);
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  }

  bool seek(qint64 pos) override
  {
    ++seeks;
    return QBuffer::seek(pos);
  }

  // Bytes the device accepts in total from now on; -1 for no limit.
  qint64 writeBudget = -1;
  // Bytes one read hands out at most; -1 for no limit.
  qint64 readLimit = -1;
  bool failReads = false;

  std::vector<Access> reads;
  std::vector<Access> writes;
  int seeks = 0;

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    reads.push_back({pos(), maxSize});
    if (failReads)
      return -1;
    if (readLimit >= 0 && maxSize > readLimit)
      maxSize = readLimit;
    return QBuffer::readData(data, maxSize);
  }

  qint64 writeData(const char* data, qint64 maxSize) override
  {
    writes.push_back({pos(), maxSize});
    if (writeBudget >= 0) {
      if (maxSize > writeBudget)
        maxSize = writeBudget;
      writeBudget -= maxSize;
    }
    return QBuffer::writeData(data, maxSize);
  }
};
