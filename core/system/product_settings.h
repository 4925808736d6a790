#pragma once
// The maker's addresses as the product ships them, in one place for both
// programs: Picrova's support mail and web page, and the link to the maker
// that the launcher shows.
struct TProductLink {
  const char* Text;
  const char* Address;
};

inline constexpr char kSupportMail[] = "support@orvane.example";
inline constexpr char kSupportWeb[] = "https://www.orvane.example/picrova";
// The page that offers the newest release.
inline constexpr char kUpdateWeb[] = "https://www.orvane.example/picrova/update";
inline constexpr TProductLink kMakerLink{"Orvane Group - www.orvane.example",
                                         "https://www.orvane.example/"};
