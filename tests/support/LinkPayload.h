#pragma once
// The decoded payload of a portal link "http://host/?KEY=<code>.END".

#include "core/Scramblers.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

inline QString LinkPayload(const QString& link, const QString& key)
{
    const QRegularExpression re("^http://[^/]+/\\?" + key + "=([A-Za-z0-9]+)\\.END$");
    const auto m = re.match(link);
    EXPECT_TRUE(m.hasMatch()) << link.toStdString();
    return LinkV2Code(m.captured(1), 1);
}
