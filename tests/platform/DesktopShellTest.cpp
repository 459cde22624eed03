#include "platform/desktop/DesktopShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DesktopShell, WhatIsOpenedForAFileOrALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("informe.pdf"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case { QString given; QString opened; };
    const Case cases[] = {
        {existing, QUrl::fromLocalFile(existing).toString(QUrl::FullyEncoded)},
        {QStringLiteral("https://wa.me/34600111222/?text=Hola%20Ana"), QStringLiteral("https://wa.me/34600111222/?text=Hola%20Ana")},
        // A blank in a link: still the link, not a file of that name.
        {QStringLiteral("https://wa.me/34600111222/?text=Hola Ana"), QStringLiteral("https://wa.me/34600111222/?text=Hola%20Ana")},
        {QStringLiteral("http://host:9006/?SW=ABC.END"), QStringLiteral("http://host:9006/?SW=ABC.END")},
        {QStringLiteral("mailto:ana@example.com"), QStringLiteral("mailto:ana@example.com")},
        {QStringLiteral("/no/such/file.pdf"), QStringLiteral("file:///no/such/file.pdf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::UrlToOpen(c.given).toString(QUrl::FullyEncoded), c.opened) << c.given.toStdString();
}
