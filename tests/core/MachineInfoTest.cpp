#include "core/Keys.h"
#include "core/MachineInfo.h"
#include "core/Scramblers.h"

#include <gtest/gtest.h>

TEST(MachineInfoTest, MachineIdIsTheScrambledSystemIdAndStable)
{
    const QString id = GetMachineId();
    EXPECT_EQ(GetMachineId(), id);
    const QString plain = GetMachineGuid().toUpper().remove(u'-');
    EXPECT_EQ(id.size(), plain.size());
    EXPECT_EQ(ScrambleAlnum(id, 1), plain);
    if (!plain.isEmpty()) {
        EXPECT_NE(id, plain);
    }
}

TEST(MachineInfoTest, DottedQuads)
{
    struct Case { const char* text; bool quad; };
    for (const Case& c : {Case{"192.168.1.20", true}, Case{"300.1.2.3", true}, Case{"0.0.0.0", true},
                          Case{"192.168.1", false}, Case{"1.2.3.4.5", false}, Case{"1.2.a.4", false},
                          Case{".1.2.3", false}, Case{"", false}, Case{"1.2.3.4.", false}, Case{"1. 2.3.4", false}})
        EXPECT_EQ(IsDottedQuad(QString::fromLatin1(c.text)), c.quad) << c.text;
    const QString ip = GetLocalIp();
    if (!ip.isEmpty()) {
        EXPECT_TRUE(IsDottedQuad(ip)) << ip.toStdString();
    }
}
