// Filling a survey's rows (`LlenarCdsCar`): what is listed and which answer
// a question shows.
#include "patients/SurveyModel.h"

#include "shell/FacadeFixture.h"
#include "support/QStringPrinter.h"

namespace {

class SurveyFillTest : public FacadeFixture
{
protected:
    void post(qint64 id, const QString& reg) { ASSERT_TRUE(facade->PostReg(QString::number(id), reg)); }
    QStringList Texts(const SurveyModel& m)
    {
        QStringList t;
        for (const SurveyRow& r : m.rows())
            t << (r.EsPadre ? u'#' + r.Texto1 : r.Texto1 + u'=' + r.Texto2);
        return t;
    }
};

TEST_F(SurveyFillTest, OrphansAndSecondLevelLeftOutLoneHeadingLastAnswerWinsNoRefillWhileOpen)
{
    post(23000001, QStringLiteral("|Nombre:ACTIVIDAD|Orden:0001|"));
    post(23000002, QStringLiteral("|Nombre:Horas a la semana|Orden:0002|Padre:23000001|"));
    post(23000003, QStringLiteral("|Nombre:Debajo de una pregunta|Orden:0003|Padre:23000002|"));
    post(23000004, QStringLiteral("|Nombre:Sin grupo|Orden:0004|Padre:23000099|"));
    post(23000005, QStringLiteral("|Nombre:LESIONES|Orden:0005|"));
    post(24000001, QStringLiteral("|Ref:12000001|IdCar:23000002|Valor:3|"));
    post(24000002, QStringLiteral("|Ref:12000001|IdCar:23000002|Valor:5|"));
    post(24000003, QStringLiteral("|Ref:12000002|IdCar:23000002|Valor:9|"));
    SurveyModel m(*facade, SurveyKind::Fitness);
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(Texts(m), (QStringList{QStringLiteral("#ACTIVIDAD"), QStringLiteral("Horas a la semana=5"),
                                     QStringLiteral("#LESIONES")}));
    EXPECT_EQ(m.row(2).IdValor, 24000002);
    // While open, a fill reads nothing again; after closing it does.
    post(23000006, QStringLiteral("|Nombre:Dolor|Orden:0006|Padre:23000005|"));
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(m.count(), 3);
    m.close();
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(m.count(), 4);
}

} // namespace
