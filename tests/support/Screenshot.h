#pragma once
// The one way a window test leaves its picture: the widget is shown
// offscreen, laid out and painted, and saved as
// build/tests/screenshots/<name>.png, named after the window and its state
// ("FrmMDI-empty", "DlgEdit").
//
// A change that must leave every window looking as it did (a file split, code
// moved between modules) is checked by running the tests with
// Q11_SCREENSHOT_REFERENCE naming a folder of screenshots made before the
// change: each screenshot saved must then equal, pixel for pixel, the one of
// its name in that folder (a name the folder lacks is new and compared with
// nothing). For that a name is written once in a run: a test that writes a
// name again fails (a name written by two programs this cannot see).
//
// Saving a screenshot also checks that every control it shows shows its text
// whole (support/TextFit.h): a label, button or value box whose text is cut
// fails the test that saved it, naming the control; so does a text a painter
// painted cut (a chart's value box) while the test ran.

#include "platform/canvas/CutTexts.h"
#include "support/TextFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

// The running test's full name ("" outside any test).
inline QString RunningTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name()) : QString();
}

// The painted texts shown cut (platform/canvas/CutTexts.h) since the running
// test began or saved its last screenshot: "whole" painted "shown" of each.
inline QStringList& CutPaintedTexts()
{
    struct Heard
    {
        QStringList texts;
        QString test;
        QStringList& forTest(const QString& now)
        {
            if (now != test) {
                texts.clear();
                test = now;
            }
            return texts;
        }
    };
    static Heard heard;
    static const bool watching = [] {
        SetCutTextWatcher([](const QString& whole, const QString& shown) {
            heard.forTest(RunningTestName()) << u'"' + whole + QStringLiteral("\" painted \"") + shown + u'"';
        });
        return true;
    }();
    (void)watching;
    return heard.forTest(RunningTestName());
}

// Heard from the start of the test program on.
inline const bool kCutPaintedTextsHeard = (CutPaintedTexts(), true);

// Claims the screenshot `name` for the running test: a name another test of
// this run wrote already, or this test wrote already in this run of it, fails
// (a repeated run of the same test, --gtest_repeat, may write it again).
inline void ClaimScreenshotName(const QString& name)
{
    struct Writer
    {
        QString test;
        ::testing::TimeInMillis started = 0;
    };
    static QHash<QString, Writer> writers;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const Writer now{info ? QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name())
                          : QStringLiteral("(outside any test)"),
                     info ? info->result()->start_timestamp() : 0};
    const auto earlier = writers.constFind(name);
    if (earlier != writers.cend() && (earlier->test != now.test || earlier->started == now.started))
        ADD_FAILURE() << "screenshot " << name.toStdString() << " was written already by "
                      << earlier->test.toStdString() << ": give this one a name of its own";
    writers.insert(name, now);
}

// The file of the screenshot `name`, claimed for the running test.
inline QString ScreenshotPath(const QString& name)
{
    ClaimScreenshotName(name);
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

// The screenshot against the reference of its name, when a reference folder is set.
inline void ExpectSameAsReference(const QImage& shot, const QString& name)
{
    const QString folder = qEnvironmentVariable("Q11_SCREENSHOT_REFERENCE");
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (folder.isEmpty() || !QFileInfo::exists(path))
        return;
    const QImage before = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const QImage now = shot.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(before.size(), now.size()) << name.toStdString() << " changed size";
    int differing = 0;
    QRect where;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (before.pixel(x, y) != now.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(differing, 0) << name.toStdString() << ": pixels differ from " << path.toStdString() << " within "
                            << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
}

// checkTextFit false: a sheet of painted samples that shows the painter's
// shortened captions on purpose, or a window whose cut texts are known and
// still to be mended (each such call says so).
inline void SaveScreenshot(QWidget* window, const QString& name, bool checkTextFit = true)
{
    window->show();
    QCoreApplication::processEvents();
    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_EQ(shot.size(), window->size()) << name.toStdString();
    EXPECT_TRUE(shot.save(ScreenshotPath(name))) << name.toStdString();
    ExpectSameAsReference(shot.toImage(), name);
    if (!checkTextFit)
        return;
    QStringList cut = textfit::CutControls(window);
    // What a painter shortened while this test ran shows in its pictures.
    cut << CutPaintedTexts();
    CutPaintedTexts().clear();
    EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": texts cut on screen:\n"
                               << cut.join(u'\n').toStdString();
}
