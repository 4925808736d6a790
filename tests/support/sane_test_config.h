#pragma once
// A private SANE configuration for one test: a dll.conf that enables only
// the "test" backend (or none) and that backend's test.conf, its lines built
// from the defaults below and the test's own. SANE keeps the folder of
// SANE_CONFIG_DIR from its first initialisation for the whole process, so
// there is one folder per process whose files each object writes anew; SANE
// reads them on its next initialisation.
#include "tests/support/test_env.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#ifndef SANE_TEST_BACKEND
#define SANE_TEST_BACKEND "/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1"
#endif

class TSaneTestConfig {
 public:
  // `testOptions` lines override the backend's defaults ("mode Color").
  explicit TSaneTestConfig(const QStringList& testOptions = {}, bool enableTest = true)
  {
    const QTemporaryDir& dir = Folder();
    EXPECT_TRUE(dir.isValid());
    testenv::WriteFile(dir.filePath("dll.conf"), enableTest ? "test\n" : "");
    QByteArray conf =
      "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
      "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
      "resolution 50.0\ntest-picture \"Solid black\"\ninvert-endianess false\nread-limit false\n"
      "read-limit-size 1\nread-delay false\nread-delay-duration 1000\n"
      "read-status-code \"Default\"\nfuzzy-parameters false\nppl-loss 0\nnon-blocking false\n"
      "select-fd false\nenable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\n"
      "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
    // The backend takes the last value of an option.
    for (const QString& line : testOptions)
      conf += line.toUtf8() + '\n';
    testenv::WriteFile(dir.filePath("test.conf"), conf);
  }
  TSaneTestConfig(const TSaneTestConfig&) = delete;
  TSaneTestConfig& operator=(const TSaneTestConfig&) = delete;

  [[nodiscard]] static QString Path() { return Folder().path(); }

 private:
  static const QTemporaryDir& Folder()
  {
    static const QTemporaryDir dir;
    static const bool pointed = qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
    // Kept loaded for the whole run, so that what it leaks is reported
    // under its own name (and suppressed), not as an unloaded module.
    static void* const backend = dlopen(SANE_TEST_BACKEND, RTLD_NOW | RTLD_NODELETE);
    (void)pointed;
    (void)backend;
    return dir;
  }
};
