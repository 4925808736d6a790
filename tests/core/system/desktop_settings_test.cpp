/*
 * Checks that the uninstall entry is written to and removed from the machine's part of the
 * registry store, and that setting a wallpaper runs the right desktop tool with the right
 * arguments. For wallpapers, each table row sets XDG_CURRENT_DESKTOP, puts fake tools in place,
 * makes one call and then compares the recorded tool calls with the values kept in the store. The
 * environment variable and the store are shared by the rows, so the fixture saves the one and
 * clears the key in the other before each row.
 */
#include "core/system/desktop_settings.h"

#include "platform/registry_store.h"
#include "platform/wallpaper_setter.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// Gives nullopt when the key or the value is missing, which keeps "not there" apart from a value
// that is there but empty, such as the wallpaper name after mode 0.
std::optional<QString> Value(TRegistryRoot root, const QString& key, const QString& name)
{
  TRegistry reg(root);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
    return std::nullopt;
  return reg.ReadString(name);
}

// Writes one entry, reads it back through TRegistry and from the saved file, then deletes it. The
// name given first forms the key, and the later calls find the entry by that name.
TEST(UninstallEntry, WrittenReadAndDeleted)
{
  const QString key = QString(kUninstallKey) + "\\Orvane Picrova";
  ASSERT_TRUE(WriteUninstallEntry("Orvane Picrova", "Orvane Picrova", "5.72", "\"/opt/p\" -setup",
                                  "Orvane Group", "https://orvane.example/", "https://orvane.example/update",
                                  "https://orvane.example/help", "\"/opt/p\" -ui -q"));
  const std::map<QString, QString> expected = {
      {"DisplayName", "Orvane Picrova"},
      {"DisplayVersion", "5.72"},
      {"ModifyPath", "\"/opt/p\" -setup"},
      {"Publisher", "Orvane Group"},
      {"URLInfoAbout", "https://orvane.example/"},
      {"URLUpdateInfo", "https://orvane.example/update"},
      {"HelpLink", "https://orvane.example/help"},
      {"UninstallString", "\"/opt/p\" -ui -q"},
  };
  // In the machine's own file, as saved.
  RegistryStore saved(RegistryStore::RootFilePath(TRegistryRoot::HKEY_LOCAL_MACHINE));
  // RegistryStore takes the key as a list of parts, so the first character is dropped before the
  // split at the backslashes.
  QStringList path = key.mid(1).split('\\');
  // The exact count shows that nothing is written beyond the eight expected values.
  EXPECT_EQ(saved.ValueNames(path).size(), 8);
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(Value(TRegistryRoot::HKEY_LOCAL_MACHINE, key, name), value) << name.toStdString();
    EXPECT_EQ(saved.GetValue(path, name).value_or(regstore::Value{}).text, value);
  }
  // The entry belongs to the machine's root only and must not show up under the user's.
  EXPECT_FALSE(Value(TRegistryRoot::HKEY_CURRENT_USER, key, "DisplayName"));

  EXPECT_TRUE(DeleteUninstallEntry("Orvane Picrova"));
  EXPECT_FALSE(Value(TRegistryRoot::HKEY_LOCAL_MACHINE, key, "DisplayName"));
  // Deleting twice fails the second time. An empty name is refused for deleting and for writing.
  EXPECT_FALSE(DeleteUninstallEntry("Orvane Picrova"));
  EXPECT_FALSE(DeleteUninstallEntry(""));
  EXPECT_FALSE(WriteUninstallEntry("", "", "", "", "", "", "", "", ""));
}

// The defaults describe a tool that succeeds and prints nothing, so a row can write just
// {"gsettings"}.
struct Tool {
  QString name;
  int exitCode = 0;
  QByteArray output;
};

struct WallpaperRow {
  const char* name;
  QString desktop;  // $XDG_CURRENT_DESKTOP
  // 0 shows no picture, 1 centres, 2 tiles and 3 stretches; another number such as 7 counts as
  // centred.
  int mode;
  QString file;
  std::vector<Tool> tools;
  bool result;
  // Expected argument lists per tool, in call order. A tool that is offered but has no entry here
  // must not be called.
  std::map<QString, QList<QStringList>> calls;
  // "Wallpaper", "TileWallpaper", "WallpaperStyle" kept in the store.
  std::optional<QStringList> kept;
};
PICROVA_PRINT_ROW_BY_NAME(WallpaperRow)

QStringList GSet(const QString& key, const QString& value)
{
  return {"set", "org.gnome.desktop.background", key, value};
}

const QByteArray kXfceOneMonitor =
    "/backdrop/screen0/monitorVirtual1/workspace0/color-style\n"
    "/backdrop/screen0/monitorVirtual1/workspace0/last-image\n";
// Two monitors among lines that are no backdrop pictures. Only the "last-image" lines may lead to
// calls; "color-style" and "show-home" must be passed over. It is built from kXfceOneMonitor,
// which therefore has to be defined above it.
const QByteArray kXfceListing = kXfceOneMonitor +
                                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                "/desktop-icons/file-icons/show-home\n";

QStringList XfceSet(const QString& monitor, const QString& value)
{
  return {"-c", "xfce4-desktop", "-p", "/backdrop/screen0/" + monitor + "/workspace0/last-image",
          "-s", value};
}

// The listing shows no image-style property, so the call needs -n to create it and -t to give its
// type.
QStringList XfceStyle(const QString& monitor, int style)
{
  return {"-c",  "xfce4-desktop", "-p", "/backdrop/screen0/" + monitor + "/workspace0/image-style",
          "-n",  "-t",           "int", "-s",
          QString::number(style)};
}

class WallpaperTable : public ::testing::TestWithParam<WallpaperRow> {
 protected:
  // The key is deleted so that a row expecting nothing to be kept cannot find values from the row
  // before it.
  void SetUp() override
  {
    FSavedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    TRegistry reg;
    reg.DeleteKey(kDesktopKey);
  }
  void TearDown() override { qputenv("XDG_CURRENT_DESKTOP", FSavedDesktop); }

 private:
  QByteArray FSavedDesktop;
};

// The fake tools must be in place before the call and live until their calls are read. A row
// without kept values demands that the whole key is absent, so a failed change leaves no trace in
// the store.
TEST_P(WallpaperTable, Sets)
{
  const WallpaperRow& row = GetParam();
  testproc::TFakeTools tools;
  for (const Tool& tool : row.tools)
    tools.Add(tool.name, tool.exitCode, tool.output);
  qputenv("XDG_CURRENT_DESKTOP", row.desktop.toUtf8());

  EXPECT_EQ(SetDesktopWallpaper(row.file, row.mode), row.result);
  for (const Tool& tool : row.tools) {
    const auto expected = row.calls.find(tool.name);
    EXPECT_EQ(tools.Calls(tool.name),
              expected == row.calls.end() ? QList<QStringList>() : expected->second)
        << tool.name.toStdString();
  }
  if (row.kept) {
    EXPECT_EQ(Value(TRegistryRoot::HKEY_CURRENT_USER, kDesktopKey, "Wallpaper"), row.kept->at(0));
    EXPECT_EQ(Value(TRegistryRoot::HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"),
              row.kept->at(1));
    EXPECT_EQ(Value(TRegistryRoot::HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"),
              row.kept->at(2));
  } else {
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(kDesktopKey));
  }
}

const QString kFile = "/home/me/Wallpaper_Picrova.bmp";
const QString kUri = "'file:///home/me/Wallpaper_Picrova.bmp'";

// Kept values are the file, the tile flag and the style: stretched gives "0", "2", tiled "1", "0",
// centred "0", "0", and mode 0 also empties the file name. In GnomeToolFails the first call exits
// with 1, so the two others are not made and nothing is kept. For "/tmp/it's a.bmp" the blank
// becomes %20 and the apostrophe gets a backslash, because the whole URI stands in single quotes.
const std::vector<WallpaperRow> kWallpapers = {
    {"GnomeStretched", "GNOME", 3, kFile, {{"gsettings"}}, true,
     {{"gsettings",
       {GSet("picture-uri", kUri), GSet("picture-uri-dark", kUri),
        GSet("picture-options", "'stretched'")}}},
     QStringList{kFile, "0", "2"}},
    {"GnomeTiled", "ubuntu:GNOME", 2, kFile, {{"gsettings"}}, true,
     {{"gsettings",
       {GSet("picture-uri", kUri), GSet("picture-uri-dark", kUri),
        GSet("picture-options", "'wallpaper'")}}},
     QStringList{kFile, "1", "0"}},
    {"GnomeCentred", "GNOME", 1, kFile, {{"gsettings"}}, true,
     {{"gsettings",
       {GSet("picture-uri", kUri), GSet("picture-uri-dark", kUri),
        GSet("picture-options", "'centered'")}}},
     QStringList{kFile, "0", "0"}},
    {"GnomeOtherModeIsCentred", "Budgie:GNOME", 7, "/tmp/it's a.bmp", {{"gsettings"}}, true,
     {{"gsettings",
       {GSet("picture-uri", "'file:///tmp/it\\'s%20a.bmp'"),
        GSet("picture-uri-dark", "'file:///tmp/it\\'s%20a.bmp'"),
        GSet("picture-options", "'centered'")}}},
     QStringList{"/tmp/it's a.bmp", "0", "0"}},
    {"GnomeNone", "GNOME", 0, kFile, {{"gsettings"}}, true,
     {{"gsettings", {GSet("picture-options", "'none'")}}},
     QStringList{"", "0", "0"}},
    {"GnomeToolFails", "GNOME", 3, kFile, {{"gsettings", 1}}, false,
     {{"gsettings", {GSet("picture-uri", kUri)}}}, std::nullopt},
    {"XfceStretchedOnEveryMonitor", "XFCE", 3, kFile, {{"xfconf-query", 0, kXfceListing}}, true,
     {{"xfconf-query",
       {{"-c", "xfce4-desktop", "-l"}, XfceSet("monitorVirtual1", kFile),
        XfceStyle("monitorVirtual1", 3), XfceSet("monitorHDMI-1", kFile),
        XfceStyle("monitorHDMI-1", 3)}}},
     QStringList{kFile, "0", "2"}},
    {"XfceTiled", "XFCE", 2, kFile, {{"xfconf-query", 0, kXfceOneMonitor}}, true,
     {{"xfconf-query",
       {{"-c", "xfce4-desktop", "-l"}, XfceSet("monitorVirtual1", kFile),
        XfceStyle("monitorVirtual1", 2)}}},
     QStringList{kFile, "1", "0"}},
    {"XfceNone", "XFCE", 0, kFile, {{"xfconf-query", 0, kXfceOneMonitor}}, true,
     {{"xfconf-query", {{"-c", "xfce4-desktop", "-l"}, XfceStyle("monitorVirtual1", 0)}}},
     QStringList{"", "0", "0"}},
    {"XfceWithoutBackdrops", "XFCE", 1, kFile, {{"xfconf-query", 0, "/desktop-icons/x\n"}}, false,
     {{"xfconf-query", {{"-c", "xfce4-desktop", "-l"}}}}, std::nullopt},
    {"Kde", "KDE", 1, kFile, {{"plasma-apply-wallpaperimage"}}, true,
     {{"plasma-apply-wallpaperimage", {{kFile}}}}, QStringList{kFile, "0", "0"}},
    {"KdeCannotShowNone", "KDE", 0, kFile, {{"plasma-apply-wallpaperimage"}}, false, {},
     std::nullopt},
    {"NoKnownDesktop", "", 1, kFile, {{"gsettings"}, {"xfconf-query"}}, false, {}, std::nullopt},
    {"OtherDesktop", "LXQt", 1, kFile, {{"gsettings"}}, false, {}, std::nullopt},
    {"ToolMissing", "KDE", 1, "/tmp/picrova-no-such-tool.bmp", {}, false, {}, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Desktops, WallpaperTable, ::testing::ValuesIn(kWallpapers),
                         [](const auto& info) { return std::string(info.param.name); });

// The variable may hold several names parted by colons, and one known name is enough. Case does
// not matter, as "xfce" shows, while an unlisted desktop or an empty text gives dkNone.
TEST(Wallpaper, DesktopKinds)
{
  EXPECT_EQ(DesktopKindOf("GNOME"), TDesktopKind::dkGnome);
  EXPECT_EQ(DesktopKindOf("ubuntu:GNOME"), TDesktopKind::dkGnome);
  EXPECT_EQ(DesktopKindOf("xfce"), TDesktopKind::dkXfce);
  EXPECT_EQ(DesktopKindOf("KDE"), TDesktopKind::dkKde);
  EXPECT_EQ(DesktopKindOf("X-Cinnamon"), TDesktopKind::dkNone);
  EXPECT_EQ(DesktopKindOf(""), TDesktopKind::dkNone);
}

}  // namespace
