// Seeding the fitness characteristic patterns on a real data file.
#include "FacadeFixture.h"

#include "core/RecordText.h"
#include "shell/FitnessPatterns.h"

namespace {

class FitnessPatterns : public FacadeFixture
{
protected:
    // The stored text less the store's own change stamp.
    QString stored(const QString& id)
    {
        QString reg = facade->GetReg(id);
        DelRegKey(reg, QStringLiteral("FechaRecUTC"));
        return reg;
    }
};

TEST_F(FitnessPatterns, RecordsAreTheFixedTexts)
{
    const auto records = FitnessPatternRecords();
    ASSERT_EQ(records.size(), 24);
    EXPECT_EQ(records.first(), qMakePair(QStringLiteral("23000000"), QStringLiteral("|Tabla:PatronCaracteristicasFitness|")));
    EXPECT_EQ(records[1].second, QStringLiteral("|Nombre:DATOS|Orden:1|"));
    EXPECT_EQ(records[2].second, QStringLiteral("|Nombre:Medicamentos|Padre:23000001|Orden:2|"));
    EXPECT_EQ(records[10].second, QStringLiteral("|Nombre:CICLO MENSTRUAL|Orden:10|"));
    EXPECT_EQ(records[11].second, QStringLiteral("|Nombre:Tipo|Valores:Regular,Irregular|Padre:23000010|Orden:11|"));
    EXPECT_EQ(records[19].second, QStringLiteral("|Nombre:Lugar Entrenamiento|Valores:Nivel del Mar,Altura,Ambiente "
                                                 "caluroso,Frio|Padre:23000014|Orden:19|"));
    EXPECT_EQ(records[21], qMakePair(QStringLiteral("23000021"), QStringLiteral("|Nombre:Horas de sueño|Padre:23000020|Orden:21|")));
    EXPECT_EQ(records[22].first, QStringLiteral("23000022"));
    EXPECT_EQ(records.last(), qMakePair(QStringLiteral("24000000"), QStringLiteral("|Tabla:CaracteristicasFitness|")));
}

TEST_F(FitnessPatterns, SeedsAllOnceAndNothingWhenWhole)
{
    QStringList status;
    EXPECT_EQ(AnadePatronesDeCaracteristicasFitnessTRV(*facade, [&](const QString& s) { status << s; }), 24);
    EXPECT_EQ(status, QStringList{QStringLiteral("Creating: Características Fitness")});
    for (const auto& [id, text] : FitnessPatternRecords())
        EXPECT_EQ(stored(id), text) << id.toStdString();
    EXPECT_EQ(logActions().count(QStringLiteral("Append")), 24);

    status.clear();
    const int logged = logRows().size();
    EXPECT_EQ(AnadePatronesDeCaracteristicasFitnessTRV(*facade, [&](const QString& s) { status << s; }), 0);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(logRows().size(), logged);
}

TEST_F(FitnessPatterns, CompletesAPartialSetAndKeepsWhatIsThere)
{
    // A start interrupted after the header and a user's own change to one pattern.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("23000000"), QStringLiteral("|Tabla:PatronCaracteristicasFitness|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("23000002"), QStringLiteral("|Nombre:Fármacos|Padre:23000001|Orden:2|")));
    EXPECT_EQ(AnadePatronesDeCaracteristicasFitnessTRV(*facade), 22);
    EXPECT_EQ(stored(QStringLiteral("23000002")), QStringLiteral("|Nombre:Fármacos|Padre:23000001|Orden:2|"));
    EXPECT_EQ(stored(QStringLiteral("23000005")), QStringLiteral("|Nombre:Alergias o intolerancias|Padre:23000001|Orden:5|"));
    EXPECT_EQ(stored(QStringLiteral("24000000")), QStringLiteral("|Tabla:CaracteristicasFitness|"));
}

TEST_F(FitnessPatterns, AFailedSeedingWritesNothingAndTheNextStartCompletesIt)
{
    // The data file refuses the tenth pattern: the whole batch is undone,
    // header included, so the next start still sees the set incomplete.
    db().exec(QStringLiteral("CREATE TRIGGER RefuseOne BEFORE INSERT ON Main WHEN NEW.Id = 23000010 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(AnadePatronesDeCaracteristicasFitnessTRV(*facade));
    EXPECT_TRUE(facade->GetReg(QStringLiteral("23000000")).isEmpty());
    EXPECT_TRUE(facade->GetReg(QStringLiteral("23000009")).isEmpty());

    db().exec(QStringLiteral("DROP TRIGGER RefuseOne"));
    EXPECT_EQ(AnadePatronesDeCaracteristicasFitnessTRV(*facade), 24);
}

} // namespace
