// Developer builds only: the bank editor window's maintenance menu and the
// USDA windows it opens.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/BankEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "diet/ChangeList.h"
#include "foodbank/UsdaConverters.h"
#include "foodbank/ui/BankRowsModel.h"
#include "foodbank/ui/UnitDlgDbUsa2016.h"
#include "foodbank/ui/UnitDlgDbUsa2021.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"
#include "shell/ui/FrmComunShowDatabases.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#endif

using namespace BankEditor;

#ifdef Q11_DEVELOPER_TOOLS

// Runs one maintenance command by its number. The cases are not in numeric order and the numbers
// have gaps, so a command is tied to its number and not to its place in the switch. Nothing runs
// without a loaded bank, and an unknown number is ignored.
void TDlgPersonalizarABS::MenuUtilidades(int item)
{
    if (!m_motor->bancoCargado() || item < 1)
        return;
    switch (item) {
    case 1: {
        int n = m_context.appIni().ReadInteger(kIniSection, QStringLiteral("MnuDebugAñadirIngredientesAleatorios"), 10);
        QString texto = QString::number(n);
        if (!pide(windowTitle(), QStringLiteral("1 - 1000"), texto))
            return;
        // Text that is not a number converts to 0 and so becomes 1, while 5000 becomes 1000. The
        // limited value is what the settings keep as the next proposal.
        n = std::clamp(texto.toInt(), 1, 1000);
        m_context.appIni().WriteInteger(kIniSection, QStringLiteral("MnuDebugAñadirIngredientesAleatorios"), n);
        AnadirIngredientesAleatorios(n);
        break;
    }
    case 2: {
        const QString file = pedirFicheroGuardar ? pedirFicheroGuardar(Tra(QStringLiteral("Exportar Textos para Google...")),
                                                                       QDir::home().filePath(QStringLiteral("RecetasParaGoogle.txt")),
                                                                       QStringLiteral("Texto (*.txt)|*.txt"))
                                                 : QString();
        if (!file.isEmpty())
            ExportarTextosParaGoogle(file);
        break;
    }
    // The recipes page is opened first, and false skips the question that the normal button asks
    // before a long run.
    case 3: BtnClick(Pestana::Rec); BtnRecalcularTodasClick(false); break;
    case 4: SalDesdeSodio(); break;
    case 5: AbrirCopiaDelFichero(); break;
    case 6: ActualizaDesdeUsda2016(); break;
    case 11: VerDbUsa2021(); break;
    case 12: VerDbUsa2016(); break;
    case 7: {
        // Today's changed rows, as a copy in the database browser.
        m_motor->vm().Llenar_CdsCambios(DateOf(NowLocal()));
        // The changes are a plain list in memory, so they are copied into a dataset, the form the
        // browser can show. The fields have to be defined before createDataSet and the rows
        // appended after it.
        dataset::DataSet cds;
        cds.addFieldDef(QStringLiteral("TagTabla"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Id1"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Id2"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Borrado"), dataset::FieldType::Boolean);
        cds.addFieldDef(QStringLiteral("FechaRecUtc"), dataset::FieldType::DateTime);
        cds.createDataSet();
        for (const CambioReg& c : m_motor->vm().CdsCambios) {
            cds.append();
            cds.fieldByName(u"TagTabla").setAsInteger(c.TagTabla);
            cds.fieldByName(u"Id1").setAsInteger(c.Id1);
            // Id2 is optional in a change. When it is absent the column is not assigned, which
            // keeps it apart from a real Id2 of 0.
            if (c.Id2)
                cds.fieldByName(u"Id2").setAsInteger(*c.Id2);
            cds.fieldByName(u"Borrado").setAsBoolean(c.Borrado);
            cds.fieldByName(u"FechaRecUtc").setAsDateTime(c.FechaRecUtc);
            cds.post();
        }
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          {{QStringLiteral("CdsCambios"), BrowsableDataset::Memory, nullptr, {}, &cds, {}, {}}}, this);
        break;
    }
    case 10:
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          DatabaseEntries(QStringLiteral("LocalVm"), m_motor->vm().database()), this);
        break;
    case 8:
        // Empties the table, marks the bank as modified and then falls into the next case on
        // purpose, so the browser opens on the emptied table.
        m_motor->vm().database().exec(QStringLiteral("DELETE FROM \"Borrados\""));
        SetModificado(true);
        [[fallthrough]];
    case 9:
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          {{QStringLiteral("Borrados"), BrowsableDataset::Table, &m_motor->vm().database(),
                            QStringLiteral("Borrados"), nullptr, {}, {}}},
                          this);
        break;
    case 13:
        m_motor->vm().PostEnLineasBool(QStringLiteral("EsFitness"), !m_motor->vm().GetEnLineasBool(QStringLiteral("EsFitness")));
        SetModificado(true);
        break;
    case 18: {
        const QString informe = m_motor->vm().Revisar();
        if (Hooks().showText)
            Hooks().showText(Tra(QStringLiteral("Revisar...")), informe);
        break;
    }
    default: break;
    }
}

// Gives the one 2016 viewer, creating it on first use and bringing it to the front on later calls.
// The result is null when its data cannot be opened, so callers must test it.
TDlgDbUsa2016* TDlgPersonalizarABS::VerDbUsa2016()
{
    if (!m_usa2016) {
        m_usa2016 = new TDlgDbUsa2016(m_context, *m_motor, this);
        // The viewer asks for the ingredient each time it calls this, so it follows the row
        // selected in the ingredients grid at that moment. It gets 0 when there is no such page.
        m_usa2016->ingredienteActual = [this] {
            const Pagina* p = pagina(Tabla::Ing);
            return p ? p->model->idAt(p->grid->currentIndex().row()) : 0;
        };
        if (!m_usa2016->Abrir()) {
            // The member has to read as null after the delete, because the next call builds and
            // opens a new viewer only when it is null.
            delete m_usa2016;
            return nullptr;
        }
    }
    m_usa2016->Refresca();
    m_usa2016->show();
    m_usa2016->raise();
    return m_usa2016;
}

// Gives the viewer only while it exists, is visible and has its data open. Unlike VerDbUsa2016 it
// never creates or shows anything, so it suits code that merely wants to consult an open table.
TDlgDbUsa2016* TDlgPersonalizarABS::DbUsa2016Abierto() const
{
    return m_usa2016 && m_usa2016->isVisible() && m_usa2016->abierto() ? m_usa2016.data() : nullptr;
}

TDlgDbUsa2021* TDlgPersonalizarABS::VerDbUsa2021()
{
    if (!m_usa2021) {
        m_usa2021 = new TDlgDbUsa2021(m_context, *m_motor, this);
        m_usa2021->alMostrarIngredientesDelBanco = [this] { BtnClick(Pestana::Ing); };
        // Edits made from the 2021 window change the bank behind the editor's back, so this
        // callback marks it as modified and reloads the nutrient rows.
        m_usa2021->alCambiarBanco = [this] {
            SetModificado(true);
            refrescaTabla(Tabla::Nut);
        };
        if (!m_usa2021->Abrir()) {
            delete m_usa2021;
            return nullptr;
        }
    }
    m_usa2021->show();
    m_usa2021->raise();
    return m_usa2021;
}

// Uses the 2016 viewer purely as a source of values: it is opened, hidden and disabled while the
// engine copies the nutrients into the bank. Afterwards the recipes are recalculated, since their
// composition comes from the ingredients that have just changed.
void TDlgPersonalizarABS::ActualizaDesdeUsda2016()
{
    // A fresh window of its own for the run, released at the end so that the
    // next use loads it again.
    delete m_usa2016;
    if (!VerDbUsa2016())
        return;
    m_usa2016->hide();
    m_usa2016->setEnabled(false);
    BtnClick(Pestana::Ing);
    QString lista;
    try {
        lista = Usda::ActualizaDesdeSR2016(m_usa2016->valores(), *m_motor);
    } catch (...) {
        // A failed run may have changed part of the bank, so the modified mark is taken from the
        // engine instead of being assumed. The viewer is released here too, and the error goes on
        // to the caller.
        delete m_usa2016;
        SetModificado(m_motor->Modificado());
        throw;
    }
    delete m_usa2016;
    SetModificado(true);
    if (Hooks().showText)
        Hooks().showText(Tra(QStringLiteral("Actualiza todos los nutrientes desde USDA2016...")), lista);
    BtnClick(Pestana::Rec);
    BtnRecalcularTodasClick(false);
}

void TDlgPersonalizarABS::AnadirIngredientesAleatorios(int n)
{
    BtnClick(Pestana::Ing);
    // The destructor hides the progress panel on every way out of the method, an exception
    // included.
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->AnadirIngredientesAleatorios(n, [](qint64, qint64, const QString& texto) {
        ShowProgress(texto, 1);
        return true;
    });
    refrescaTabla(Tabla::Ing);
}

void TDlgPersonalizarABS::SalDesdeSodio()
{
    BtnClick(Pestana::Ing);
    m_motor->SalDesdeSodio();
    if (m_motor->Modificado()) {
        BtnClick(Pestana::Rec);
        BtnRecalcularTodasClick(false);
    }
}

// Writes two lines for each recipe, in name order: recipe 7 gives "7_1: " with its name and "7_2:
// " with its preparation. The file is UTF-8 and is replaced if it exists.
void TDlgPersonalizarABS::ExportarTextosParaGoogle(const QString& file)
{
    BtnClick(Pestana::Rec);
    QString texto;
    db::Query q(m_motor->vm().database(), QStringLiteral("SELECT \"Id\", \"Nombre\", \"Elaboracion\" FROM \"Rec\" ORDER BY \"Nombre\""));
    while (q.next()) {
        texto += q.text(0) + QStringLiteral("_1: ") + q.text(1) + QStringLiteral("\r\n");
        // Line breaks inside the preparation become the visible mark <13><10>, so each entry stays
        // on a single line and the mark can be turned back into a break later.
        texto += q.text(0) + QStringLiteral("_2: ") + QString(q.text(2)).replace(QStringLiteral("\r\n"), QStringLiteral("<13><10>")) +
                 QStringLiteral("\r\n");
    }
    QFile f(file);
    // A file that cannot be opened and a write that fails raise the same error, so the folder is
    // shown only after the text was written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0)
        throw AppError(QStringLiteral("E2090FB: No se puede escribir ") + file);
    f.close();
    ShowInExplorer(file);
}

void TDlgPersonalizarABS::AbrirCopiaDelFichero()
{
    // The copy for another program lives in the program's own Temp folder,
    // owner-only, and goes when the editor closes.
    const QString temp = QDir(m_context.dataRoot()).filePath(QStringLiteral("Temp"));
    QDir().mkpath(temp);
    const QString copia = QDir(temp).filePath(QFileInfo(m_motor->vm().copiaTemporal()).completeBaseName() + QStringLiteral(".ABS"));
    // A copy left from an earlier call has the same name, so it is removed before the backup
    // writes a new one.
    QFile::remove(copia);
    m_motor->vm().database().backupTo(copia);
    // The permissions can be narrowed only once the backup has created the file, and this comes
    // before another program is asked to open it. The path is then kept in m_copiaSinCifrar for
    // the later removal.
    QFile::setPermissions(copia, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_copiaSinCifrar = copia;
    OpenDocument(copia);
}

#endif
