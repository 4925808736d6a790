#pragma once
// Folders of its own for one test: TPrivateStore is the settings store
// (XDG_CONFIG_HOME), TPrivateData the desktop's data folder
// (XDG_DATA_HOME), TPrivateHome the home folder with its desktop.
#include "tests/support/private_folder.h"

class TPrivateStore : public TPrivateFolder {
 public:
  TPrivateStore() : TPrivateFolder("XDG_CONFIG_HOME") {}
};

class TPrivateData : public TPrivateFolder {
 public:
  TPrivateData() : TPrivateFolder("XDG_DATA_HOME") {}
};

class TPrivateHome : public TPrivateFolder {
 public:
  TPrivateHome() : TPrivateFolder("HOME") {}
};

inline constexpr char kTestApp[] = "Picrova Test";
