#pragma once
// The rules of the preferences dialog without its window: the thumbnail
// sizes it offers, how its number fields show and take their values, its
// pages' help topics, and the walk that registers the checked file types.
#include "app/logic/setup_sequence.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// ---- thumbnail sizes

inline constexpr std::array<std::int32_t, 16> kThumbSizes = {
    50, 65, 80, 100, 120, 130, 140, 150, 175, 180, 200, 220, 240, 260, 280, 300};
inline constexpr std::int32_t kDefaultThumbSize = 100;

// "%d x %d pixels", the default size followed by " (default)".
[[nodiscard]] QString ThumbSizeCaption(std::int32_t ASize);
// The index of the size nearest to ASize; the first one on a tie.
[[nodiscard]] int NearestThumbSizeIndex(std::int32_t ASize);

// ---- number fields

// A value as its field shows it: one decimal, in the locale's style.
[[nodiscard]] QString OneDecimalText(double AValue);
// The number a field holds; none when it holds no number.
[[nodiscard]] std::optional<double> FieldNumber(const QString& AText);

// What each field stores for the number typed into it.
[[nodiscard]] float CropFactorOfField(double AFactor);                // 1 .. 10
[[nodiscard]] std::uint32_t CrossFadeMSOfField(double ASeconds);      // 100 .. 30000 ms
[[nodiscard]] std::uint32_t SlideShowDelayMSOfField(double ASeconds);  // 100 .. 3,600,000 ms
[[nodiscard]] std::int32_t ThumbNailPrnSizeOfField(double AMillimetres);   // tenths, 100 .. 2000
[[nodiscard]] std::int32_t ThumbNailPrnOffsetOfField(double AMillimetres);  // tenths, 1 .. 200

inline constexpr std::uint32_t kCrossFadeMinMS = 100;
inline constexpr std::uint32_t kCrossFadeMaxMS = 30000;

// ---- pages

enum class TOptionsPage { General, Display, More, Thumbnails, FileAssos };
inline constexpr int kOptionsPageCount = 5;

// The help topic of a page; empty for an index that is no page.
[[nodiscard]] QString OptionsHelpTopic(int APageIndex);
// The answer when a page has no topic.
[[nodiscard]] QString NoHelpText();

// ---- file associations

struct TAssociationRow {
  QString Extension;  // without the dot
  QString Description;
  bool Checked = false;
};

// The image extensions the page lists: the format registry's without "ico",
// sorted.
[[nodiscard]] QStringList AssociationExtensions();
// One row per extension with its description, checked when the program
// owns it.
[[nodiscard]] std::vector<TAssociationRow> AssociationRows(const QStringList& AExtensions,
                                                           TSetupAssociations& AAssociations);

// The question before a checked row is registered.
[[nodiscard]] QString AssociationConfirmText(const TAssociationRow& ARow);
[[nodiscard]] QString AssociationFailedText();

struct TAssociationWalk {
  int Registered = 0;
  int Unregistered = 0;
  bool Cancelled = false;
  bool Failed = false;
};

// "Register checked file format extensions": the rows in order; a checked
// row is asked about through the message seam (Yes, No, Cancel, Yes to
// All; after Yes to All nothing more is asked): Cancel ends the walk, No
// skips the row, Yes registers it, and a failed registration is reported
// and ends the walk. An unchecked row is unregistered. When anything was
// registered the shell integration is written.
TAssociationWalk RegisterCheckedExtensions(const std::vector<TAssociationRow>& ARows,
                                           TSetupAssociations& AAssociations);
