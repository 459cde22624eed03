// The cash-entry CSV export on a real data file: which entries a run takes
// (by their edit stamp), and the file as another program's CSV reader sees it.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/CashEntryExport.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/CashExportAction.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

class CashEntryExportTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }

    void entry(qint64 id, const QString& text, TDateTime edited)
    {
        QString reg = text;
        SetRegStr(reg, QStringLiteral("FechaEdicion"), FloatToStrComma(edited));
        ASSERT_TRUE(data().PostRecord(id, reg));
    }

    // The rows as Python's csv module reads the file.
    QJsonArray readWithPython(const QString& file)
    {
        QProcess py;
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,json,sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  file});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    }
};

} // namespace

TEST_F(CashEntryExportTest, FileReadsAsTwentyOneFieldsPerRow)
{
    QString patient;
    SetRegStr(patient, QStringLiteral("Nombre"), QStringLiteral("Ana \"la\""));
    SetRegStr(patient, QStringLiteral("Apellidos"), QStringLiteral("=1+1"));
    SetRegStr(patient, QStringLiteral("Direccion"), QStringLiteral("Calle Mayor 1\r\n28001 Madrid"));
    SetRegStr(patient, QStringLiteral("Sexo"), QStringLiteral("1"));
    ASSERT_TRUE(data().PostRecord(12000001, patient));
    entry(15000001, QStringLiteral("|Ref:12000001|Fecha:46000|Debe:12,5|Paga:12,5|Base:12,5|FormaDePago:9|"
                                   "Usuario:-2 notas|"),
          46000.5);
    entry(15000002, QStringLiteral("|Ref:12000001|Fecha:46001|Debe:-2|Paga:0|Base:-2|"), 46001.5);

    const QList<qint64> ids = cashexport::PendingIds(data(), 0);
    ASSERT_EQ(ids, (QList<qint64>{15000001, 15000002}));
    const QString file = cashexport::FileName(root.path(), EncodeDateTime(2026, 2, 15, 10, 20, 30, 0));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Export 2026-02-15 10-20-30.CSV")));
    const cashexport::Result r = cashexport::Export(data(), ids, file, QStringLiteral("1234"), {}, {});
    ASSERT_EQ(r.rows, 2);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains(",\r\n")); // no trailing comma

    const QJsonArray rows = readWithPython(file);
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row.toArray().size(), 21);
    EXPECT_EQ(rows.at(0).toArray().at(8).toString(), QString()); // the unnamed column keeps its place
    const QJsonArray first = rows.at(1).toArray();
    EXPECT_EQ(first.at(0).toString(), QStringLiteral("Ana \"la\" =1+1"));
    EXPECT_EQ(first.at(2).toString(), QStringLiteral("Calle Mayor 1 28001 Madrid"));
    EXPECT_EQ(first.at(6).toString(), QStringLiteral("Masculino"));
    EXPECT_EQ(first.at(7).toString(), QStringLiteral("'-2 notas")); // typed text: guarded
    EXPECT_EQ(first.at(11).toString(), QStringLiteral("ID:1234:15000001"));
    EXPECT_EQ(first.at(12).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(first.at(14).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(first.at(16).toString(), QStringLiteral("Otros"));
    const QJsonArray second = rows.at(2).toArray();
    EXPECT_EQ(second.at(14).toString(), QStringLiteral("-2.00")); // an amount is never guarded
    EXPECT_EQ(second.at(16).toString(), QStringLiteral("- - -"));

    // A formula typed as a name is guarded.
    QString guarded;
    SetRegStr(guarded, QStringLiteral("Nombre"), QStringLiteral("=1+1"));
    EXPECT_EQ(cashexport::RowCells(1, QString(), guarded, QString()).at(0), QStringLiteral("=1+1"));
    EXPECT_EQ(cashexport::TextCell(QStringLiteral("=1+1"), true), QStringLiteral("\"'=1+1\""));
}

TEST_F(CashEntryExportTest, RunsTakeWhatWasEditedSinceTheStamp)
{
    entry(15000001, QStringLiteral("|Ref:12000001|Debe:1|"), 100);
    entry(15000002, QStringLiteral("|Ref:12000001|Debe:2|"), 200);
    EXPECT_EQ(cashexport::PendingIds(data(), 150), QList<qint64>{15000002});
    // An entry edited later goes out in the next run, in edit order.
    entry(15000001, QStringLiteral("|Ref:12000001|Debe:1,5|"), 300);
    EXPECT_EQ(cashexport::PendingIds(data(), 150), (QList<qint64>{15000002, 15000001}));
    EXPECT_TRUE(cashexport::PendingIds(data(), 301).isEmpty());

    // A cancelled run writes nothing.
    const QString file = root.filePath(QStringLiteral("x.CSV"));
    const cashexport::Result r =
        cashexport::Export(data(), {15000001, 15000002}, file, QStringLiteral("1"), {}, [](int done, int) {
            return done < 1;
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(CashEntryExportTest, SecondRunOffersCompleteAndStampsTheTime)
{
    entry(15000001, QStringLiteral("|Ref:12000001|Debe:1|Paga:1|"), NowLocal() - 1);
    QStringList asked;
    int answer = 3; // "Cerrar" after the first file
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString& buttons, int, bool) {
        asked << text.left(20) + u'|' + buttons.section(u'=', 0, 0);
        return answer;
    };
    ExportarApuntes(*context, QStringLiteral("Exportar apuntes"));
    const QString folder = CashExportFolder(*context);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.CSV")}).size(), 1);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QString stamp = context->appIni().ReadString(QStringLiteral("DlgConfigurar"),
                                                       QStringLiteral("LastDate_ExportCash"), QString());
    EXPECT_FALSE(stamp.isEmpty());

    // Nothing new: the run offers the complete export, which writes every entry again.
    asked.clear();
    answer = 2;
    int calls = 0;
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString& buttons, int, bool) {
        asked << buttons;
        return ++calls == 1 ? 2 : 3;
    };
    ExportarApuntes(*context, QStringLiteral("Exportar apuntes"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("Completa=")));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.CSV")}).size(), 2);
}

TEST_F(CashEntryExportTest, StampSurvivesTheOtherSettingsBeingSaved)
{
    entry(15000001, QStringLiteral("|Ref:12000001|Debe:1|Paga:1|"), NowLocal() - 1);
    QStringList asked;
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString& buttons, int, bool) {
        asked << text;
        if (title == QStringLiteral("Hacer Copia de Seguridad"))
            return 2; // "Ahora no": remind me tomorrow
        return buttons.startsWith(QStringLiteral("Ver Carpeta")) ? 3 : 1;
    };
    ExportarApuntes(*context, QStringLiteral("Exportar apuntes"));
    const QString folder = CashExportFolder(*context);
    ASSERT_EQ(QDir(folder).entryList({QStringLiteral("*.CSV")}).size(), 1);

    // The closing reminder answered "Ahora no" saves the store's other values.
    TSettingsStore& store = context->settings();
    store.Live().Otros.BackUpAvisar = 0;
    context->appIni().WriteString("Last", "BackUpTime", settings::DateTimeToIni(NowLocal() - 2));
    ShellWindows(*context)->sugiereBackUp(true);
    ASSERT_GT(store.Live().Otros.NoAvisarBackupHasta, NowLocal());

    // A fresh read of the settings (the next start) keeps the stamp as well.
    store.Cargar();
    asked.clear();
    ExportarApuntes(*context, QStringLiteral("Exportar apuntes"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0), QStringLiteral("No se encontraron apuntes contables pendientes de exportación"));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.CSV")}).size(), 1);
}
