#pragma once
// What the tool windows' look tests share: the folder the pictures go to
// (PICROVA_SHOT_DIR, made when missing) and a window shown, exposed,
// activated and grabbed into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace toollook {

inline QString ShotFolder()
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (!target.isEmpty())
    QDir().mkpath(target);
  return target;
}

inline void Shoot(QWidget& window, const QString& file)
{
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::setActiveWindow(&window);
  QTest::qWait(200);
  ASSERT_TRUE(window.grab().save(ShotFolder() + "/" + file));
}

}  // namespace toollook
