// The survey model on a real record store: order of groups and questions,
// answers of one patient, the catalogue menu's enabling and the catalogue
// edits (add, move, delete) with their renumbering.
#include "patients/SurveyModel.h"

#include "core/RecordText.h"
#include "shell/FacadeFixture.h"
#include "support/QStringPrinter.h"

#include <functional>
#include <vector>

namespace {

class SurveyModelTest : public FacadeFixture
{
protected:
    void post(qint64 id, const QString& reg) { ASSERT_TRUE(facade->PostReg(QString::number(id), reg)); }
    // Two groups of two questions, stored out of order; patient 12000001
    // answered the first question, patient 12000002 the second.
    void SeedHabits()
    {
        post(21000010, QStringLiteral("|Nombre:DIETA|Orden:0004|"));
        post(21000001, QStringLiteral("|Nombre:TABACO|Orden:0001|"));
        post(21000003, QStringLiteral("|Nombre:Cigarrillos al día|Orden:0003|Padre:21000001|"));
        post(21000002, QStringLiteral("|Nombre:Fuma|Valores:Sí,No|Orden:0002|Padre:21000001|"));
        post(21000011, QStringLiteral("|Nombre:Desayuna|Valores:Sí, No|Orden:0005|Padre:21000010|"));
        post(21000012, QStringLiteral("|Nombre:Picotea|Orden:0006|Padre:21000010|"));
        post(21000013, QStringLiteral("|Nombre:Huérfana|Orden:0007|Padre:21000099|"));
        post(22000001, QStringLiteral("|Ref:12000001|IdCar:21000002|Valor:Sí|"));
        post(22000002, QStringLiteral("|Ref:12000002|IdCar:21000003|Valor:20|"));
    }
    QStringList Texts(const SurveyModel& m)
    {
        QStringList t;
        for (const SurveyRow& r : m.rows())
            t << (r.EsPadre ? u'#' + r.Texto1 : r.Texto1 + u'=' + r.Texto2);
        return t;
    }
    int count(const QString& where)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE ") + where, {}).toInt();
    }
};

TEST_F(SurveyModelTest, GroupsThenTheirQuestionsWithThisPatientsAnswers)
{
    SeedHabits();
    SurveyModel m(*facade, SurveyKind::Habitos);
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(Texts(m), (QStringList{QStringLiteral("#TABACO"), QStringLiteral("Fuma=Sí"),
                                     QStringLiteral("Cigarrillos al día="), QStringLiteral("#DIETA"),
                                     QStringLiteral("Desayuna="), QStringLiteral("Picotea=")}));
    EXPECT_EQ(m.row(2).IdValor, 22000001);
    EXPECT_EQ(m.answerChoices(5, QStringLiteral("<Vaciar>")),
              (QStringList{QStringLiteral("<Vaciar>"), QStringLiteral("Sí"), QStringLiteral("No")}));
    EXPECT_TRUE(m.answerChoices(6, QStringLiteral("<Vaciar>")).isEmpty()); // free text
}

TEST_F(SurveyModelTest, MenuEnablingAtTheEdges)
{
    SeedHabits();
    SurveyModel m(*facade, SurveyKind::Habitos);
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(m.menuEnables(0), QStringLiteral("T|F|F|F|F|F|F|F|F|F|F|F|F|F|F|F"));
    EXPECT_EQ(m.menuEnables(1), QStringLiteral("T|T|T|T|T|T|F|T")); // first group: no up
    EXPECT_EQ(m.menuEnables(2), QStringLiteral("T|T|T|T|T|T|F|T")); // first question of its group
    EXPECT_EQ(m.menuEnables(3), QStringLiteral("T|T|T|T|T|T|T|F")); // last question of its group
    EXPECT_EQ(m.menuEnables(4), QStringLiteral("T|T|T|T|T|T|T|F")); // last group: no down
    EXPECT_EQ(m.menuEnables(6), QStringLiteral("T|T|T|T|T|T|T|F")); // last row
}

TEST_F(SurveyModelTest, AnswersGetIdsRefAndQuestionAndAreWrittenOnSave)
{
    SeedHabits();
    SurveyModel m(*facade, SurveyKind::Fitness);
    m.fill(QStringLiteral("12000001"));
    EXPECT_EQ(m.count(), 0);

    SurveyModel h(*facade, SurveyKind::Habitos);
    h.fill(QStringLiteral("12000001"));
    h.answer(6, std::nullopt, QStringLiteral("12000001")); // cancelled: ids completed, nothing to write
    EXPECT_GT(h.row(6).IdValor, 22000000);
    EXPECT_LT(h.row(6).IdValor, 23000000);
    EXPECT_FALSE(h.row(6).HayCambiosEnValor);
    h.answer(5, QStringLiteral("No"), QStringLiteral("12000001"));
    h.answer(2, QString(), QStringLiteral("12000001")); // "<Vaciar>" empties
    EXPECT_EQ(h.save(QStringLiteral("12000001")), 2);
    const QString first = facade->GetReg(h.row(5).IdValor);
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegStr(first, QStringLiteral("IdCar")), QStringLiteral("21000011"));
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Valor")), QStringLiteral("No"));
    EXPECT_EQ(GetRegStr(facade->GetReg(22000001), QStringLiteral("Valor")), QString());
    EXPECT_EQ(h.save(QStringLiteral("12000001")), 0); // nothing left to write
}

TEST_F(SurveyModelTest, AddedQuestionEndsItsGroupAndMovesRenumber)
{
    SeedHabits();
    SurveyModel m(*facade, SurveyKind::Habitos);
    m.fill(QStringLiteral("12000001"));
    const qint64 id = m.add(2, false, QStringLiteral("  Pipa "), QString()); // from the middle of TABACO
    EXPECT_EQ(Texts(m)[3], QStringLiteral("Pipa="));
    EXPECT_EQ(m.row(4).id, id);
    for (int n = 1; n <= m.count(); ++n)
        EXPECT_EQ(GetRegStr(facade->GetReg(m.row(n).id), QStringLiteral("Orden")),
                  QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
    // A group moved up carries its questions.
    m.move(5, true);
    EXPECT_EQ(Texts(m).first(), QStringLiteral("#DIETA"));
    EXPECT_EQ(Texts(m)[1], QStringLiteral("Desayuna="));
    EXPECT_EQ(Texts(m)[3], QStringLiteral("#TABACO"));
    // A question moved down past its neighbour.
    m.move(5, false);
    EXPECT_EQ(Texts(m)[4], QStringLiteral("Cigarrillos al día="));
    EXPECT_EQ(Texts(m)[5], QStringLiteral("Fuma=Sí"));
    // A new group goes last.
    m.add(1, true, QStringLiteral("SUEÑO"), QString());
    EXPECT_EQ(Texts(m).last(), QStringLiteral("#SUEÑO"));
}

TEST_F(SurveyModelTest, DeletingAGroupRemovesItsQuestionsAndEveryPatientsAnswers)
{
    SeedHabits();
    SurveyModel m(*facade, SurveyKind::Habitos);
    m.fill(QStringLiteral("12000001"));
    ASSERT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 2);
    m.remove(1);
    EXPECT_EQ(count(QStringLiteral("Id IN (21000001, 21000002, 21000003)")), 0);
    EXPECT_EQ(count(QStringLiteral("Id BETWEEN 22000001 AND 22999999")), 0); // both patients' answers
    EXPECT_EQ(Texts(m).first(), QStringLiteral("#DIETA"));
    // Deleting a question removes only its answers.
    post(22000003, QStringLiteral("|Ref:12000001|IdCar:21000012|Valor:Mucho|"));
    post(22000004, QStringLiteral("|Ref:12000001|IdCar:21000011|Valor:Sí|"));
    m.close();
    m.fill(QStringLiteral("12000001"));
    m.remove(3);
    EXPECT_EQ(count(QStringLiteral("Id = 22000003")), 0);
    EXPECT_EQ(count(QStringLiteral("Id = 22000004")), 1);
}

} // namespace

namespace {

// An answer typed before a change of the catalogue is written on save,
// whatever the change (the model reads the catalogue again after each). Each
// change is made by another patient on the same catalogue.
TEST_F(SurveyModelTest, AnswersTypedBeforeACatalogueChangeAreKept)
{
    SeedHabits();
    const auto rowOf = [](const SurveyModel& m, const QString& text) {
        for (int n = 1; n <= m.count(); ++n)
            if (m.row(n).Texto1 == text)
                return n;
        return 0;
    };
    const std::vector<std::pair<const char*, std::function<void(SurveyModel&)>>> changes{
        {"add", [&](SurveyModel& m) { m.add(rowOf(m, QStringLiteral("DIETA")), false, QStringLiteral("Cena tarde"), QString()); }},
        {"edit", [&](SurveyModel& m) { m.edit(rowOf(m, QStringLiteral("Fuma")), QStringLiteral("Fumador"), QStringLiteral("Sí,No")); }},
        {"move", [&](SurveyModel& m) { m.move(rowOf(m, QStringLiteral("DIETA")), true); }},
        {"remove another", [&](SurveyModel& m) { m.remove(rowOf(m, QStringLiteral("Picotea"))); }},
    };
    int patient = 12000010;
    for (const auto& [name, change] : changes) {
        const QString id = QString::number(++patient);
        SurveyModel m(*facade, SurveyKind::Habitos);
        m.fill(id);
        m.answer(rowOf(m, QStringLiteral("Desayuna")), QStringLiteral("No"), id);
        change(m);
        m.fill(id);
        EXPECT_EQ(m.row(rowOf(m, QStringLiteral("Desayuna"))).Texto2, QStringLiteral("No")) << name;
        EXPECT_EQ(m.save(id), 1) << name;
        EXPECT_EQ(count(QStringLiteral("Id > 22000000 AND Id < 23000000 AND Campos LIKE '%|IdCar:21000011|%' "
                                       "AND Campos LIKE '%|Ref:") + id + QStringLiteral("|%' AND Campos LIKE '%|Valor:No|%'")),
                  1)
            << name;
    }
}

} // namespace
