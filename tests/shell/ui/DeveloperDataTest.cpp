// Test data of the developer menu (developer builds only): generated records
// within their ranges, the anonymiser keeping example patients, deletions
// keeping the appointments' header, the patient search table rebuilt as the
// store keeps it, and every writing command refused with a cloud account.
#ifdef Q11_DEVELOPER_TOOLS

#include "shell/FacadeFixture.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/RandomPersonName.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/ui/DeveloperData.h"

#include <QFile>

namespace {

// Each test gets its own short name lists in its own root folder. Results are read back through
// the facade, or straight from the table where the stored columns themselves matter.
class DeveloperDataTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        writeList(QStringLiteral("nombres.txt"), "Ana\r\nLuis\r\nMarta\r\nPedro\r\n");
        writeList(QStringLiteral("apellidos.txt"), "Ruiz\r\nGarcia\r\nLopez\r\nPerez\r\nSanz\r\n");
        // The folder is set first and the loaded lists dropped after it, so the next name drawn
        // comes from the files just written and not from lists an earlier test in the same process
        // left in memory.
        SetRandomNameFolder(root.path());
        ForgetRandomNameLists();
    }
    void writeList(const QString& name, const char* text)
    {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The facade returns the ids as one text parted by bars. Skipping empty parts makes an empty
    // answer an empty list, so size() counts real records.
    QStringList ids(qint64 from, qint64 to) { return facade->GetList(from, to, {}, {}, {}).split(u'|', Qt::SkipEmptyParts); }
    // Reads the table with plain SQL, past the facade, and takes whatever columns it has. The
    // order by Id makes two dumps comparable as text, whatever order the rows were written in.
    QString dumpPacientes()
    {
        QStringList rows;
        db::Query q(db(), QStringLiteral("SELECT * FROM Pacientes ORDER BY Id"));
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells.append(q.value(c).toString());
            rows.append(cells.join(u';'));
        }
        return rows.join(u'\n');
    }
};

TEST_F(DeveloperDataTest, GeneratorsStayWithinTheirRanges)
{
    DeveloperData dev(*facade, *data, 3, QString());
    RandomSource random(42);
    EXPECT_EQ(dev.CrearPacientes(200, random), 200);
    // The count is asserted before the loop, because a loop over an empty list would check nothing
    // and pass.
    const QStringList patients = ids(12000001, 12999999);
    ASSERT_EQ(patients.size(), 200);
    // Dates are day numbers, so the limits can be added up: 1 January 1950 plus 21899 days is 16
    // December 2009, a span of 60 times 365 days counting both ends.
    const double born0 = EncodeDate(1950, 1, 1);
    for (const QString& id : patients) {
        const QString reg = facade->GetReg(id);
        const struct {
            const char* item;
            double low, high;
            bool optional;
        } items[] = {{"FechaNacimiento", born0, born0 + 21899, false},
                     {"Altura", 160, 199, false},
                     {"Sexo", 1, 2, false},
                     {"Consulta", 0, 3, true},
                     {"Estado", 0, 3, true}};
        for (const auto& it : items) {
            const QString text = GetRegStr(reg, QString::fromLatin1(it.item));
            // A missing value is accepted for the optional items only; a required one goes on to
            // the range check even when its text is empty.
            if (text.isEmpty() && it.optional)
                continue;
            const double v = GetRegFloat(reg, QString::fromLatin1(it.item));
            EXPECT_GE(v, it.low) << it.item;
            EXPECT_LE(v, it.high) << it.item;
        }
        // The surnames field has three words: two different surnames, which needs a list of at
        // least two, and a six-character ending.
        const QStringList surnames = GetRegStr(reg, QStringLiteral("Apellidos")).split(u' ');
        ASSERT_EQ(surnames.size(), 3);
        EXPECT_NE(surnames[0], surnames[1]);
        EXPECT_EQ(surnames[2].size(), 6);
    }

    const double now = NowLocal();
    EXPECT_EQ(dev.CrearCitas(300, random), 300);
    for (const QString& id : ids(19000001, 19999999)) {
        const QString reg = facade->GetReg(id);
        const double cita = GetRegFloat(reg, QStringLiteral("Cita"));
        // The floor of now is today's midnight and 10.0 / 24 is ten in the morning, so the
        // earliest appointment is at 10:00 59 days ago and the latest at 18:00 in 30 days. The
        // 1e-9 absorbs rounding in the day fractions.
        EXPECT_GE(cita, std::floor(now) - 59 + 10.0 / 24 - 1e-9);
        EXPECT_LT(cita, std::floor(now) + 30 + 18.0 / 24 + 1e-9);
        // The fraction of the day times 24 gives the hour: 0.4375 is 10.5, half past ten.
        const double hour = (cita - std::floor(cita)) * 24;
        EXPECT_GE(hour, 10 - 1e-9);
        EXPECT_LE(hour, 18 + 1e-9);
        EXPECT_TRUE(GetRegStr(reg, QStringLiteral("Texto")).startsWith(QStringLiteral("Texto Cita ")));
        const QString consulta = GetRegStr(reg, QStringLiteral("Consulta"));
        EXPECT_TRUE(consulta.isEmpty() || consulta == QStringLiteral("01") || consulta == QStringLiteral("02")) << consulta.toStdString();
        // An appointment may have no patient, but a reference that is there must name one of the
        // 200 generated above.
        const QString ref = GetRegStr(reg, QStringLiteral("Ref"));
        EXPECT_TRUE(ref.isEmpty() || patients.contains(ref));
    }
}

TEST_F(DeveloperDataTest, EscapeKeepsWhatWasCreated)
{
    DeveloperData dev(*facade, *data, 1, QString());
    RandomSource random(1);
    int calls = 0;
    // The callback answers true seven times and false on the eighth call, which must stop the run
    // before an eighth record is stored. The returned count and the stored records have to agree.
    EXPECT_EQ(dev.CrearCitas(50, random, [&](const QString&) { return ++calls <= 7; }), 7);
    EXPECT_EQ(ids(19000001, 19999999).size(), 7);
}

TEST_F(DeveloperDataTest, AnonymiserKeepsExamplesAndDeletionsKeepTheHeader)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Nombre:Ana|Apellidos:EJEMPLO Uno|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000002"), QStringLiteral("|Nombre:Luis|Apellidos:Real|NIF:1|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("19000000"), QStringLiteral("|Tabla:Cabecera|")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("19000001"), QStringLiteral("|Texto:a|")));
    // This appointment is already gone when BorrarCitas runs, so the count expected below is 1,
    // for 19000002 alone, and Borrados must end up empty all the same.
    ASSERT_TRUE(facade->DeleteReg(QStringLiteral("19000001")));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("19000002"), QStringLiteral("|Texto:b|")));
    DeveloperData dev(*facade, *data, 1, QString());
    RandomSource random(7);
    // Two patients are stored but one is counted: the record whose surnames begin with EJEMPLO is
    // left as it was.
    EXPECT_EQ(dev.Anonimizar(random), 1);
    EXPECT_EQ(GetRegStr(facade->GetReg(12000001), QStringLiteral("Apellidos")), QStringLiteral("EJEMPLO Uno"));
    const QString anon = facade->GetReg(12000002);
    EXPECT_TRUE(GetRegStr(anon, QStringLiteral("Nombre")).startsWith(QStringLiteral("Nombre ")));
    // The stored NIF "1" must be replaced by eight digits starting with 37, 38 or 39, a hyphen and
    // a capital letter, as in 38123456-A.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3[7-9]\\d{6}-[A-Z]$")).match(GetRegStr(anon, QStringLiteral("NIF"))).hasMatch());

    EXPECT_EQ(dev.BorrarCitas(), 1);
    EXPECT_FALSE(facade->GetReg(19000000).isEmpty());
    EXPECT_TRUE(facade->GetReg(19000002).isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Borrados")).toInt(), 0);
}

TEST_F(DeveloperDataTest, FastFindRebuildEqualsIncrementalUpkeep)
{
    DeveloperData dev(*facade, *data, 2, QString());
    RandomSource random(3);
    dev.CrearPacientes(40, random);
    const QString before = dumpPacientes();
    // Without this, two empty dumps would compare equal and the test would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(dev.RecrearPacientes(), 40);
    EXPECT_EQ(dumpPacientes(), before);
}

TEST_F(DeveloperDataTest, EveryWritingCommandRefusesWithACloudAccount)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("19000002"), QStringLiteral("|Texto:b|")));
    // The last argument, empty in the other tests, is the cloud account; having one is what makes
    // the commands refuse.
    DeveloperData dev(*facade, *data, 1, QStringLiteral("123456"));
    RandomSource random(3);
    const std::function<void()> commands[] = {
        [&] { dev.CrearPacientes(1, random); }, [&] { dev.CrearCitas(1, random); }, [&] { dev.Anonimizar(random); },
        [&] { dev.BorrarCitas(); },            [&] { dev.RecrearPacientes(); },    [&] { dev.BorrarCaracteristicas(); },
    };
    // The store has no patients here, so the refusal must come before a command looks at whether
    // it has work to do.
    for (const auto& command : commands)
        EXPECT_THROW(command(), AppError);
    // An exception alone is not enough: the appointment must have survived the deletion and no
    // patient may have been created on the way to the error.
    EXPECT_FALSE(facade->GetReg(19000002).isEmpty());
    EXPECT_TRUE(ids(12000001, 12999999).isEmpty());
}

} // namespace

#endif
