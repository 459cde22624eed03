#include "patients/MedicinesList.h"

#include <gtest/gtest.h>

using namespace MedicinesList;

namespace {
QString Render(const QList<Piece>& pieces)
{
    QString s;
    for (const Piece& p : pieces)
        s += p.lineBreak ? QStringLiteral("/") : (p.zone ? QStringLiteral("[%1:%2]").arg(p.zone).arg(p.text) : p.text);
    return s;
}
} // namespace

TEST(MedicinesList, NamesFromTheBankUnknownIdsInAngleBracketsAndTheActions)
{
    const std::vector<InteractionDrug> drugs = {{7, QStringLiteral("Warfarina")}, {12, QStringLiteral("Levotiroxina")}};
    struct Case
    {
        const char* list;
        const char* shown;
    };
    const Case cases[] = {
        {"", "/[1000:Añadir]/"},
        {"  ~", "/[1000:Añadir]/"},
        {"7~", "[1001:Warfarina]./[1000:Añadir], [9999:Borrar todo]/"},
        {"12~99~7~", "[1001:Levotiroxina], [1002:<99>], [1003:Warfarina]./[1000:Añadir], [9999:Borrar todo]/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(Pieces(QString::fromUtf8(c.list), drugs, QStringLiteral("Añadir"), QStringLiteral("Borrar todo"))),
                  QString::fromUtf8(c.shown))
            << c.list;
    const QList<Piece> p = Pieces(QStringLiteral("7~"), drugs, QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_FALSE(p[0].action);
    EXPECT_TRUE(p[3].action);
}
