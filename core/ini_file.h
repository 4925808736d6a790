#pragma once
// A small INI file reader and writer ("picrova.ini", "tollwick.ini", the
// language options): section and key names are compared ignoring case,
// values are taken raw (no escapes, no quotes, no list splitting) with the
// blanks around them trimmed, and the bytes are decoded as UTF-16 when a
// byte-order mark says so, else as UTF-8 or in the ANSI code page. Writing
// keeps every other line (comments, order, unknown lines) as it was, and a
// UTF-16 file stays UTF-16 in its byte order.
#include <QByteArray>
#include <QString>

#include <vector>

class TIniFile {
public:
  TIniFile() = default;
  // Reads the file when it can; a missing file reads as an empty one.
  explicit TIniFile(const QString& AFileName);

  void LoadFromBytes(const QByteArray& ABytes);
  [[nodiscard]] QByteArray ToBytes() const;
  [[nodiscard]] const QString& FileName() const { return FFileName; }
  // Puts the contents in the file's place in one step.
  bool UpdateFile(QString* AError = nullptr) const;

  [[nodiscard]] bool SectionExists(const QString& ASection) const;
  [[nodiscard]] bool ValueExists(const QString& ASection, const QString& AKey) const;
  // The first such key of the first such section, or the default.
  [[nodiscard]] QString ReadString(const QString& ASection, const QString& AKey,
                                   const QString& ADefault) const;
  // Adds the section or key when missing; line breaks in the value become
  // blanks, as a value holds one line.
  void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);

private:
  struct TLine {
    QString Text;
    QString Key;  // empty for anything but an entry
    QString Value;
  };
  struct TSection {
    QString Name;
    std::vector<TLine> Lines;  // the header line first
  };
  // Index of the first such section or entry line, or -1.
  [[nodiscard]] int SectionIndex(const QString& ASection) const;
  [[nodiscard]] static int EntryIndex(const TSection& ASection, const QString& AKey);

  QString FFileName;
  std::vector<TLine> FPreamble;  // lines before the first section
  std::vector<TSection> FSections;
  // How the bytes were read, so that they are written back the same way.
  enum class TEncoding { Utf8, Utf8Mark, Utf16LE, Utf16BE };
  TEncoding FEncoding = TEncoding::Utf8;
  bool FCrLf = false;
};
