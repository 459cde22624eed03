/*
 * Exports patients or the contents of a grid to CSV, ODS or XLSX. Both modes fill the same
 * m_table: patient mode builds it from the selected fields when the file is requested, and
 * embedded mode copies it from the grid beforehand and previews it. The writers then work from
 * that table alone. Options come from the application's INI file shortly after the window is shown
 * and are saved on closing and on export. SetModoIncrustado must be called before the dialog is
 * shown, because loading and saving depend on the mode.
 */
#include "exchange/ui/UnitDlgExportar_Q11.h"

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/PaintedButton.h"
#include "core/ui/ProgressPanel.h"
#include "exchange/ui/GridExportSource.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "platform/ini/IniFile.h"
#include "shell/MainMenuRules.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/SharedChoiceMenus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace exchange;

namespace {

// Serves as the object's name and as the section of both the options and the template files;
// changing it would leave stored settings and templates unread.
const QString Section = u"DlgExportar_Q11"_s;
const QString EscapeLine = u"Pulse \"Escape\" para cancelar"_s;

// Day numbers of the date pickers: days since 30 December 1899.
int DayNumber(const QDate& date) { return int(QDate(1899, 12, 30).daysTo(date)); }
// The inverse of DayNumber: day 2 is 1 January 1900.
QDate DateOfDayNumber(int day) { return QDate(1899, 12, 30).addDays(day); }

// The Spanish caption is kept as a property, so that each change of language translates from the
// source text and not from an earlier translation.
PaintedImageButton* NewButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", caption);
    button->SetHint(caption);
    button->setFixedHeight(28);
    return button;
}

// A check is a painted button with a CheckState. A click does not switch it by itself; the click
// handlers call Toggle.
PaintedImageButton* NewCheck(QWidget* parent, const QString& name, const QString& caption)
{
    PaintedImageButton* check = NewButton(parent, name, caption);
    check->CheckState = u"Off"_s;
    check->setMinimumWidth(200);
    check->Setting.parentLeftAligned = true;
    return check;
}

void Toggle(PaintedImageButton* check) { SetBtnChk(*check, !BtnChkIsOn(*check)); }

} // namespace

TDlgExportar_Q11::TDlgExportar_Q11(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_menus(new SharedChoiceMenus(context, this))
{
    setObjectName(Section);
    SetBorderStyle(TBorderStyle::bsSizeable);
    // Starts with the built-in fields; InitTimer adds the laboratory parameters when the window
    // opens.
    TxtListaCampos = BuiltInFieldList();

    auto* column = new QVBoxLayout(Client);
    auto* top = new QHBoxLayout;
    BtnVrSeleccionarCampos = NewButton(Client, u"BtnVrSeleccionarCampos"_s, u"Seleccionar Campos..."_s);
    BtnVrPlantillaLeer = NewButton(Client, u"BtnVrPlantillaLeer"_s, u"Leer Plantilla"_s);
    BtnVrPlantillaGuardar = NewButton(Client, u"BtnVrPlantillaGuardar"_s, u"Guardar como Plantilla"_s);
    BtnVrPlantillaEliminar = NewButton(Client, u"BtnVrPlantillaEliminar"_s, u"Eliminar Plantilla"_s);
    const std::pair<PaintedImageButton*, const char*> icons[] = {{BtnVrSeleccionarCampos, "Tabla_de_datos"},
                                                                 {BtnVrPlantillaLeer, "Plantilla"},
                                                                 {BtnVrPlantillaGuardar, "_Guardar"},
                                                                 {BtnVrPlantillaEliminar, "_Eliminar"}};
    for (const auto& [b, icon] : icons) {
        b->IconName = QString::fromLatin1(icon);
        b->setMinimumWidth(b == BtnVrSeleccionarCampos ? 200 : 180);
        top->addWidget(b);
    }
    top->addStretch(1);
    column->addLayout(top);

    TxtCamposSeleccionados = new QPlainTextEdit(Client);
    TxtCamposSeleccionados->setObjectName(u"TxtCamposSeleccionados"_s);
    TxtCamposSeleccionados->setReadOnly(true);
    column->addWidget(TxtCamposSeleccionados, 1);
    // Shares the central area with the field text. Only one of the two is visible: this table in
    // embedded mode, the text in patient mode.
    Dbg = new QTableWidget(Client);
    Dbg->setObjectName(u"Dbg"_s);
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->verticalHeader()->hide();
    Dbg->setFrameShape(QFrame::NoFrame);
    Dbg->hide();
    column->addWidget(Dbg, 1);

    auto* range = new QHBoxLayout;
    BtnChkRangoDesde = NewCheck(Client, u"BtnChkRangoDesde"_s, u"Desde"_s);
    BtnChkRangoDesde->setMinimumWidth(40);
    LblDesde = new QLabel(u"Desde"_s, Client);
    LblDesde->setObjectName(u"LblDesde"_s);
    DtpIni = new QDateEdit(QDate(1990, 1, 1), Client);
    DtpIni->setObjectName(u"DtpIni"_s);
    BtnChkRangoHasta = NewCheck(Client, u"BtnChkRangoHasta"_s, u"Hasta"_s);
    BtnChkRangoHasta->setMinimumWidth(40);
    LblHasta = new QLabel(u"Hasta"_s, Client);
    LblHasta->setObjectName(u"LblHasta"_s);
    // The end of the current year is also what LeerOpciones falls back on when no end date is
    // stored.
    DtpFin = new QDateEdit(QDate(QDate::currentDate().year(), 12, 31), Client);
    DtpFin->setObjectName(u"DtpFin"_s);
    for (QDateEdit* d : {DtpIni, DtpFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
    }
    // A fixed width overrides the minimum widths set before, leaving just the box; the separate
    // labels carry the words.
    BtnChkRangoDesde->setFixedWidth(28);
    BtnChkRangoHasta->setFixedWidth(28);
    range->addWidget(BtnChkRangoDesde);
    range->addWidget(LblDesde);
    range->addWidget(DtpIni);
    range->addSpacing(16);
    range->addWidget(BtnChkRangoHasta);
    range->addWidget(LblHasta);
    range->addWidget(DtpFin);
    range->addStretch(1);
    column->addLayout(range);

    auto* format = new QHBoxLayout;
    BtnFormato = NewButton(Client, u"BtnFormato"_s, u"Formato"_s);
    BtnFormato->setMinimumWidth(220);
    format->addWidget(BtnFormato);
    Pnl_Opciones_CSV = new QWidget(Client);
    Pnl_Opciones_CSV->setObjectName(u"Pnl_Opciones_CSV"_s);
    auto* csv = new QHBoxLayout(Pnl_Opciones_CSV);
    csv->setContentsMargins(0, 0, 0, 0);
    // Fills the label and combo members through the references it is given. The position of each
    // item is what gets stored and what is passed to the CSV writer, so items must not be
    // reordered.
    auto addCombo = [this, csv](QLabel*& label, const QString& labelName, const QString& caption, QComboBox*& combo,
                                const QString& name, const QStringList& items) {
        label = new QLabel(caption, Pnl_Opciones_CSV);
        label->setObjectName(labelName);
        combo = new QComboBox(Pnl_Opciones_CSV);
        combo->setObjectName(name);
        combo->addItems(items);
        csv->addWidget(label);
        csv->addWidget(combo);
    };
    addCombo(LblSeparador, u"LblSeparador"_s, u"Separador"_s, CbxCsvSeparador, u"CbxCsvSeparador"_s,
             {u"TAB (Ascii 9)"_s, u", (Ascii 44)"_s, u": (Ascii 58)"_s, u"; (Ascii 59)"_s});
    addCombo(LblFinalDeLinea, u"LblFinalDeLinea"_s, u"Final de Linea"_s, CbxCsvFinalDeLinea,
             u"CbxCsvFinalDeLinea"_s, {u"CR+LF (Ascii 13 + 10)"_s, u"CR (Ascii 13)"_s, u"LF (Ascii 10)"_s});
    addCombo(LblEntrecomillar, u"LblEntrecomillar"_s, u"Entrecomillar"_s, CbxCsvEntrecomillar,
             u"CbxCsvEntrecomillar"_s, {u"Nada"_s, u"\" (Ascii 34)"_s, u"' (Ascii 39)"_s});
    // The stored choices replace these defaults when the dialog opens.
    CbxCsvSeparador->setCurrentIndex(1);
    CbxCsvEntrecomillar->setCurrentIndex(1);
    format->addWidget(Pnl_Opciones_CSV);
    format->addStretch(1);
    column->addLayout(format);
    BtnChkIncluirNombres = NewCheck(Client, u"BtnChkIncluirNombres"_s, u"Incluir Nombres de Campos"_s);
    SetBtnChk(*BtnChkIncluirNombres, true);
    column->addWidget(BtnChkIncluirNombres);

    BtnCrearFichero = NewButton(this, u"BtnCrearFichero"_s, u"Crear fichero..."_s);
    BtnCrearFichero->setMinimumWidth(140);
    BottomLayout()->insertWidget(0, BtnCrearFichero);
    // There is nothing to cancel here: the remaining button closes the window and saves the
    // options.
    BtnCancelar->hide();

    connect(BtnVrSeleccionarCampos, &PaintedImageButton::clicked, this, [this] { BtnVrSeleccionarCamposClick(); });
    // One handler serves the three template buttons and tells them apart by the button passed to
    // it.
    for (PaintedImageButton* b : {BtnVrPlantillaLeer, BtnVrPlantillaGuardar, BtnVrPlantillaEliminar})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnVrPlantillaClick(b); });
    connect(BtnFormato, &PaintedImageButton::clicked, this, [this] { BtnFormatoClick(BtnFormato); });
    connect(BtnChkRangoDesde, &PaintedImageButton::clicked, this, [this] { BtnChkRangoDesdeClick(); });
    connect(BtnChkRangoHasta, &PaintedImageButton::clicked, this, [this] { BtnChkRangoHastaClick(); });
    connect(BtnChkIncluirNombres, &PaintedImageButton::clicked, this, [this] { BtnChkIncluirNombresClick(); });
    connect(BtnCrearFichero, &PaintedImageButton::clicked, this, [this] { BtnCrearFicheroClick(); });

    // This and the four members assigned below hold the questions put to the user. Each can be
    // replaced by another function, and its caller copes with an empty one.
    PedirFichero = [this](const QString& title, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };
    // Returns the position of the chosen entry, or -1 when the menu is closed without a choice.
    ElegirFormato = [this](const QStringList& entries) {
        QMenu menu(this);
        for (int i = 0; i < entries.size(); ++i)
            menu.addAction(entries.at(i))->setData(i);
        QAction* chosen = menu.exec(BtnFormato->mapToGlobal(QPoint(0, BtnFormato->height())));
        return chosen ? chosen->data().toInt() : -1;
    };
    // Splits the offered fields between the chooser's included and excluded lists. A cancelled
    // chooser gives nullopt, which leaves the selection alone, whereas accepting with nothing
    // included gives an empty list, which clears it.
    ElegirCampos = [this](const QStringList& offered, const QStringList& included) -> std::optional<QStringList> {
        TDlgSelectCds* chooser = DlgSelectCds();
        // The chooser is obtained from a function and not made here, so whatever an earlier use
        // left in it is cleared first.
        chooser->ResetDlgSelectCds();
        chooser->setWindowTitle(Tra(u"Seleccionar"_s) + u' ' + Tra(u"Campos"_s));
        chooser->LblSI->setText(Tra(u"Incluidos"_s));
        chooser->LblNO->setText(Tra(u"No Incluidos"_s));
        for (int i = 0; i < offered.size(); ++i) {
            dataset::DataSet& target = included.contains(offered.at(i)) ? chooser->CdsI() : chooser->CdsE();
            target.append();
            // Ids from 1: the chooser moves only rows whose Id is above 0.
            target.fieldByName(u"Id").setAsInteger(i + 1);
            target.fieldByName(u"Nombre").setAsString(offered.at(i));
            target.post();
        }
        chooser->ColocaSegunRaton();
        if (chooser->width() < 1000)
            chooser->resize(1000, chooser->height());
        if (chooser->exec() != QDialog::Accepted)
            return std::nullopt;
        QList<QPair<int, QString>> rows;
        dataset::DataSet& in = chooser->CdsI();
        for (in.first(); !in.eof(); in.next())
            rows.append({in.fieldByName(u"Id").asInteger(), in.fieldByName(u"Nombre").asString()});
        // Sorting by Id, which is the position in the offer, puts the fields back in the offered
        // order however they were moved about.
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const auto& row : rows)
            names.append(row.second);
        return names;
    };
    ElegirPlantilla = [this](const QString& tipo, const QString& mask, tMenuPlantilla modo, QWidget* at) {
        return m_menus->MenuPlantilla(tipo, mask, modo, at);
    };
    // Answers are numbered by the order of the entries in the choice text: 1 opens the file, 2
    // opens its folder and anything else does nothing. A translation of that text must keep the
    // order.
    PreguntarQueHacer = [this](const QString& file) {
        if (!Hooks().messageDlgChoice)
            return;
        const int answer = Hooks().messageDlgChoice(
            windowTitle(),
            m_context.dictionary().Str(562, u"El proceso de exportación ha finalizado. ¿Que desea hacer ahora?"_s),
            m_context.dictionary().Str(563, u"Abrir=Abre el fichero con el programa asociado a la extensión del "
                                            u"mismo.|Carpeta=Muestra el fichero en la carpeta (directorio) en que se "
                                            u"ha grabado.|Cerrar=Cierra la ventana."_s),
            1, false);
        if (answer == 1)
            fileoutputs::OpenOrTell(m_context, file);
        else if (answer == 2)
            fileoutputs::OpenOrTell(m_context, QFileInfo(file).absolutePath());
    };

    // Needs the format button and the CSV panel, so it can only run once the controls exist.
    SetFormato(FormatoCSV);
    resize(820, 460);
    FormCreate();
}

TDlgExportar_Q11::~TDlgExportar_Q11() = default;

void TDlgExportar_Q11::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(u"Exportar"_s));
    BtnOK->SetHint(Tra(u"Cerrar"_s) + u'|');
    BtnVrAutoSize(BtnOK);
    for (PaintedImageButton* b : {BtnVrPlantillaLeer, BtnVrPlantillaGuardar, BtnVrPlantillaEliminar, BtnCrearFichero,
                                  BtnVrSeleccionarCampos, BtnChkIncluirNombres}) {
        b->SetHint(Tra(b->property("spanish").toString()));
        if (b != BtnChkIncluirNombres)
            BtnVrAutoSize(b);
    }
    for (QLabel* l : {LblDesde, LblHasta, LblSeparador, LblFinalDeLinea, LblEntrecomillar})
        l->setText(Tra(l->text()));
    // Only this entry is a word; the other two are quote characters and read the same in any
    // language.
    CbxCsvEntrecomillar->setItemText(0, Tra(u"Nada"_s));
}

void TDlgExportar_Q11::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(u"Exportar"_s));
    RefrescarPlantillas();
    // Gives the window time to appear before the stored options are loaded. This happens at each
    // showing, so the dialog kept for patients starts again from the stored choices.
    QTimer::singleShot(10, this, [this] { InitTimer(); });
}

void TDlgExportar_Q11::InitTimer()
{
    if (!m_modoIncrustado) {
        QList<LabParameter> parameters;
        // With no data open the parameter list stays empty and only the fixed fields are certain
        // to be offered.
        if (m_context.data().IsOpen())
            parameters = ReadLabParameters(m_context.data());
        TxtListaCampos = WithLabLines(TxtListaCampos, parameters);
    }
    LeerOpciones();
}

// ----- fields and templates

void TDlgExportar_Q11::BtnVrSeleccionarCamposClick()
{
    const auto tra = [this](const QString& s) { return Tra(s); };
    const QList<FieldOffer> offers = OfferedFields(TxtListaCampos);
    QStringList offered;
    QStringList included;
    const QString current = TxtCamposSeleccionados->toPlainText();
    for (const FieldOffer& offer : offers) {
        const QString name = DisplayName(offer, tra);
        offered.append(name);
        if (current.contains(name + u';', Qt::CaseInsensitive))
            included.append(name);
    }
    if (!ElegirCampos)
        return;
    const std::optional<QStringList> chosen = ElegirCampos(offered, included);
    if (!chosen)
        return;
    // Display names and keys are gathered in the same pass, so position i in one list belongs to
    // position i in the other. ConstruirDatos relies on that pairing, and the two selections must
    // therefore be replaced together.
    QStringList names;
    QStringList keys;
    for (int i = 0; i < offers.size(); ++i)
        if (chosen->contains(offered.at(i))) {
            names.append(offered.at(i));
            keys.append(offers.at(i).key());
        }
    TxtCamposSeleccionados->setPlainText(JoinSelection(names));
    TxtCamposSeleccionadosReales = JoinSelection(keys);
    RefrescarPlantillas();
}

// Folder and wildcard in one path; RefrescarPlantillas takes it apart again to list the files.
QString TDlgExportar_Q11::PlantillaMask() const
{
    return QDir(m_context.dataRoot()).filePath(u"Recursos/*.PEX_Q11"_s);
}

void TDlgExportar_Q11::RefrescarPlantillas()
{
    const QFileInfo mask(PlantillaMask());
    bool any = false;
    // Files of zero bytes do not count as templates, because removal goes through
    // BorrarFichero_CeroBytes. With only such files left, reading and deleting are disabled.
    for (const QFileInfo& info : QDir(mask.path()).entryInfoList({mask.fileName()}, QDir::Files))
        any = any || info.size() > 0;
    SetBtnImaEnabled(*BtnVrPlantillaLeer, any);
    SetBtnImaEnabled(*BtnVrPlantillaEliminar, any);
    // Saving a template makes sense only with fields selected.
    SetBtnImaEnabled(*BtnVrPlantillaGuardar, !TxtCamposSeleccionados->toPlainText().isEmpty());
}

void TDlgExportar_Q11::BtnVrPlantillaClick(PaintedImageButton* sender)
{
    // A call without a button just brings the enabled states up to date.
    if (!sender) {
        RefrescarPlantillas();
        return;
    }
    const tMenuPlantilla mode = sender == BtnVrPlantillaLeer    ? tMenuPlantilla::mmAbrir
                                : sender == BtnVrPlantillaGuardar ? tMenuPlantilla::mmGuardar
                                                                  : tMenuPlantilla::mmEliminar;
    const QString file =
        ElegirPlantilla ? ElegirPlantilla(Tra(u"Plantilla"_s) + u' ' + Tra(u"Exportar"_s), PlantillaMask(), mode, sender)
                        : QString();
    if (!file.isEmpty()) {
        RecordFacade& facade = m_context.facade();
        // Removing and saving are both registered for synchronisation; reading changes no file and
        // is not.
        if (mode == tMenuPlantilla::mmEliminar) {
            facade.BorrarFichero_CeroBytes(file);
            facade.RegistrarFicheroParaSincro(file);
        } else if (mode == tMenuPlantilla::mmGuardar) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            ini::IniFile plantilla(file);
            plantilla.WriteString(Section, u"TxtCamposSeleccionados"_s, TxtCamposSeleccionados->toPlainText());
            plantilla.WriteString(Section, u"TxtCamposSeleccionadosReales"_s, TxtCamposSeleccionadosReales);
            facade.RegistrarFicheroParaSincro(file);
        } else {
            // Names and keys are loaded together. A key missing from the file reads as empty and
            // so clears that part of the selection.
            const ini::IniFile plantilla(file);
            TxtCamposSeleccionados->setPlainText(plantilla.ReadString(Section, u"TxtCamposSeleccionados"_s, {}));
            TxtCamposSeleccionadosReales = plantilla.ReadString(Section, u"TxtCamposSeleccionadosReales"_s, {});
        }
    }
    RefrescarPlantillas();
}

// ----- options

QString TDlgExportar_Q11::FormatoEntrada(int formato) const
{
    switch (formato) {
    case FormatoODS: return u"ODS - LibreOffice, OpenOffice, "_s + Tra(u"etc.."_s);
    case FormatoXLSX: return u"XLSX - Excel"_s;
    default: return u"CSV - ("_s + Tra(u"Permite Personalización"_s) + u')';
    }
}

// The button's HelpContext is the only place where the chosen format is held.
int TDlgExportar_Q11::Formato() const { return BtnFormato->HelpContext; }

// Constructor, stored options and menu all set the format through here, which keeps number,
// caption and CSV panel in step. A number out of range is brought to the nearest valid one, so a
// stored 7 becomes 2.
void TDlgExportar_Q11::SetFormato(int formato)
{
    BtnFormato->HelpContext = qBound(0, formato, 2);
    BtnFormato->SetHint(Tra(u"Formato"_s) + u": "_s + FormatoEntrada(Formato()));
    // As wide as the chosen format's caption wants.
    BtnFormato->setMinimumWidth(std::max(220, BtnFormato->sizeHint().width()));
    const bool csv = Formato() == FormatoCSV;
    // The CSV choices are greyed out for the other formats but keep their values.
    Pnl_Opciones_CSV->setEnabled(csv);
}

void TDlgExportar_Q11::BtnFormatoClick(PaintedImageButton* sender)
{
    if (sender && ElegirFormato) {
        // The menu's position is used directly as the format number, so the entries must stay in
        // the order 0, 1, 2. A closed menu gives -1 and leaves the format as it was.
        const int chosen = ElegirFormato({FormatoEntrada(0), FormatoEntrada(1), FormatoEntrada(2)});
        if (chosen >= 0)
            BtnFormato->HelpContext = chosen;
    }
    SetFormato(Formato());
}

void TDlgExportar_Q11::BtnChkRangoDesdeClick()
{
    // The switch comes first, so that label and date picker follow the new state and not the old
    // one.
    Toggle(BtnChkRangoDesde);
    LblDesde->setEnabled(BtnChkIsOn(*BtnChkRangoDesde));
    DtpIni->setEnabled(BtnChkIsOn(*BtnChkRangoDesde));
}

void TDlgExportar_Q11::BtnChkRangoHastaClick()
{
    Toggle(BtnChkRangoHasta);
    LblHasta->setEnabled(BtnChkIsOn(*BtnChkRangoHasta));
    DtpFin->setEnabled(BtnChkIsOn(*BtnChkRangoHasta));
}

void TDlgExportar_Q11::BtnChkIncluirNombresClick() { Toggle(BtnChkIncluirNombres); }

void TDlgExportar_Q11::LeerOpciones()
{
    const ini::IniFile& ini = m_context.appIni();
    SetFormato(ini.ReadInteger(Section, u"BtnFormato"_s, 0));
    // Stored positions are limited to the items each combo has, so a damaged or foreign value
    // still selects something.
    CbxCsvSeparador->setCurrentIndex(qBound(0, ini.ReadInteger(Section, u"CbxCsvSeparador"_s, 1), 3));
    CbxCsvFinalDeLinea->setCurrentIndex(qBound(0, ini.ReadInteger(Section, u"CbxCsvFinalDeLinea"_s, 0), 2));
    CbxCsvEntrecomillar->setCurrentIndex(qBound(0, ini.ReadInteger(Section, u"CbxCsvEntrecomillar"_s, 1), 2));
    SetBtnChk(*BtnChkIncluirNombres, ini.ReadBool(Section, u"BtnChkIncluirNombres"_s, true));
    // Range and field selection belong to patient mode; an embedded dialog has those controls
    // hidden.
    if (m_modoIncrustado)
        return;
    // Each range check is read switched the other way, so that its handler
    // turns it to the stored state and enables its controls to match.
    SetBtnChk(*BtnChkRangoDesde, !ini.ReadBool(Section, u"BtnChkRangoDesde"_s, false));
    // Dates are stored as day numbers, which do not depend on a date format.
    DtpIni->setDate(DateOfDayNumber(ini.ReadInteger(Section, u"DtpIni"_s, DayNumber(QDate(1990, 1, 1)))));
    BtnChkRangoDesdeClick();
    SetBtnChk(*BtnChkRangoHasta, !ini.ReadBool(Section, u"BtnChkRangoHasta"_s, false));
    DtpFin->setDate(DateOfDayNumber(ini.ReadInteger(Section, u"DtpFin"_s, DayNumber(QDate(DtpFin->date().year(), 12, 31)))));
    BtnChkRangoHastaClick();
    TxtCamposSeleccionados->setPlainText(ini.ReadString(Section, u"TxtCamposSeleccionados"_s, {}));
    TxtCamposSeleccionadosReales = ini.ReadString(Section, u"TxtCamposSeleccionadosReales"_s, {});
    RefrescarPlantillas();
}

// Saves what LeerOpciones reads. Embedded mode leaves the patient export's range and fields
// untouched, so exporting a grid cannot overwrite them.
void TDlgExportar_Q11::GrabarOpciones()
{
    ini::IniFile& ini = m_context.appIni();
    ini.WriteInteger(Section, u"BtnFormato"_s, Formato());
    ini.WriteInteger(Section, u"CbxCsvSeparador"_s, CbxCsvSeparador->currentIndex());
    ini.WriteInteger(Section, u"CbxCsvFinalDeLinea"_s, CbxCsvFinalDeLinea->currentIndex());
    ini.WriteInteger(Section, u"CbxCsvEntrecomillar"_s, CbxCsvEntrecomillar->currentIndex());
    ini.WriteBool(Section, u"BtnChkIncluirNombres"_s, BtnChkIsOn(*BtnChkIncluirNombres));
    if (!m_modoIncrustado) {
        ini.WriteBool(Section, u"BtnChkRangoDesde"_s, BtnChkIsOn(*BtnChkRangoDesde));
        ini.WriteBool(Section, u"BtnChkRangoHasta"_s, BtnChkIsOn(*BtnChkRangoHasta));
        // A date is written only while its limit is switched on; otherwise the one stored earlier
        // remains for next time.
        if (BtnChkIsOn(*BtnChkRangoDesde))
            ini.WriteInteger(Section, u"DtpIni"_s, DayNumber(DtpIni->date()));
        if (BtnChkIsOn(*BtnChkRangoHasta))
            ini.WriteInteger(Section, u"DtpFin"_s, DayNumber(DtpFin->date()));
        ini.WriteString(Section, u"TxtCamposSeleccionados"_s, TxtCamposSeleccionados->toPlainText());
        ini.WriteString(Section, u"TxtCamposSeleccionadosReales"_s, TxtCamposSeleccionadosReales);
    }
}

// Closing by this button is what saves the options even when no file was made.
void TDlgExportar_Q11::BtnOKClick()
{
    GrabarOpciones();
    TPatronDlg2::BtnOKClick();
}

// ----- building and writing

void TDlgExportar_Q11::BtnCrearFicheroClick()
{
    // The keys are checked, not the visible names, since the keys are what the rows are built
    // from. Embedded mode has its table already and needs no selection.
    if (!m_modoIncrustado && TxtCamposSeleccionadosReales.trimmed().isEmpty())
        throw AppError(m_context.dictionary().Str(550, u"Debe primero seleccionar los campos que desea exportar"_s));
    BtnCrearFichero->BtnState = PaintedButtonState::Pressed;
    BtnCrearFichero->RepaintButton();
    // Releases the button however the method ends, including when building or writing throws.
    const auto release = qScopeGuard([this] {
        BtnCrearFichero->BtnState = PaintedButtonState::AtRest;
        BtnCrearFichero->RepaintButton();
    });
    if (!m_modoIncrustado)
        ConstruirDatos();
    // Must be set before the CSV branch, because OpcionesCsv reads this member and not the check
    // itself.
    m_incluirNombresDeCampos = BtnChkIsOn(*BtnChkIncluirNombres);
    if (Formato() == FormatoCSV)
        EscribirCSV();
    else
        EscribirHojaDeCalculo(m_incluirNombresDeCampos);
}

void TDlgExportar_Q11::ConstruirDatos()
{
    GrabarOpciones();
    WaitPanelShow(WaitPanel, Tra(u"Iniciando"_s) + u"..."_s);
    // Hides the panel on each way out, including an exception while the rows are built.
    const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
    const QStringList keys = SplitSelection(TxtCamposSeleccionadosReales);
    const QStringList names = SplitSelection(TxtCamposSeleccionados->toPlainText());
    FillContext fill;
    // A limit that is switched off is not set here and keeps the default of FillContext.
    if (BtnChkIsOn(*BtnChkRangoDesde))
        fill.range.from = DayNumber(DtpIni->date());
    // The fraction takes in the whole last day: with day 45000 as the limit, a record of 45000.75,
    // that is 18:00, is still included.
    if (BtnChkIsOn(*BtnChkRangoHasta))
        fill.range.to = DayNumber(DtpFin->date()) + 0.99999999;
    fill.today = Today();
    fill.tra = [this](const QString& s) { return Tra(s); };
    // Starts from a fresh table, so rows of an earlier export do not remain in front of the new
    // ones.
    m_table = ExportTable();
    m_table.columns = PatientColumns(keys, names, fill.tra);
    const QString patient = Tra(u"Paciente"_s);
    BuildPatientRows(m_context.data(), m_table, fill, [&](int done, int total) {
        // Most calls return at once; the panel is redrawn, and Escape noticed, at most every 250
        // ms. Returning false asks the builder to stop, and the caller then goes on with what
        // m_table holds.
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, patient + u": "_s + QString::number(done + 1) + u" de "_s + QString::number(total)
                                     + u"\n\n"_s + Tra(EscapeLine));
        return !WaitPanelCancelled(WaitPanel);
    });
}

CsvOptions TDlgExportar_Q11::OpcionesCsv() const
{
    CsvOptions options;
    options.separator = CbxCsvSeparador->currentIndex();
    options.lineEnd = CbxCsvFinalDeLinea->currentIndex();
    options.quote = CbxCsvEntrecomillar->currentIndex();
    options.header = m_incluirNombresDeCampos;
    return options;
}

// Asks for the target file and returns its path, or an empty text if the user gives none. Each
// format has its own key for the last file, of which only the folder is proposed again; the first
// time it is the data folder.
QString TDlgExportar_Q11::Guardar(const QString& extension, const QString& key)
{
    ini::IniFile& ini = m_context.appIni();
    const QString last = ini.ReadString(Section, key, QString());
    const QString folder = last.isEmpty() ? m_context.dataRoot() : QFileInfo(last).absolutePath();
    // In embedded mode the proposed name comes from the grid's window title, cleaned for use as a
    // file name. If nothing is left of it, a general word takes its place.
    QString name = m_modoIncrustado ? CleanFileName(m_nombreIncrustado, QChar(0)).trimmed() : Tra(u"Pacientes"_s);
    if (name.isEmpty())
        name = Tra(u"Exportación"_s);
    const QString proposed = QDir(folder).filePath(name + u'.' + extension);
    const QString title = Tra(u"Indique el nombre del fichero de exportación"_s) + u"..."_s;
    const QString filter = Tra(u"Fichero"_s) + u' ' + extension + u" (*."_s + extension + u" *."_s
                           + extension.toLower() + u')';
    QString file = PedirFichero ? PedirFichero(title, proposed, filter) : QString();
    if (file.isEmpty())
        return {};
    // The extension is added only where there is none: "lista" becomes "lista.CSV", while
    // "lista.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + extension;
    // Stored only after a file has been chosen, so cancelling does not lose the remembered folder.
    ini.WriteString(Section, key, file);
    return file;
}

void TDlgExportar_Q11::EscribirCSV()
{
    // Patient mode has already saved in ConstruirDatos; in embedded mode this keeps the CSV
    // choices just used.
    GrabarOpciones();
    const QString text = CsvText(m_table, OpcionesCsv());
    const QString file = Guardar(u"CSV"_s, u"LastCSVfile"_s);
    if (file.isEmpty())
        return;
    WriteWholeFile(file, EncodeCsv(text));
    if (PreguntarQueHacer)
        PreguntarQueHacer(file);
}

void TDlgExportar_Q11::EscribirHojaDeCalculo(bool header)
{
    const bool ods = Formato() == FormatoODS;
    // Only the format that is wanted asks for a file, each with its own remembered path.
    const QString file = ods ? Guardar(u"ODS"_s, u"LastODSfile"_s) : Guardar(u"XLSX"_s, u"LastXLSfile"_s);
    if (file.isEmpty())
        return;
    WaitPanelShow(WaitPanel, u"Preparando..."_s);
    {
        // The guard lives in an inner block, so the panel is gone before the question about the
        // finished file appears, and also if writing fails.
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        if (ods)
            WriteOds(m_table, header, file);
        else
            WriteXlsx(m_table, header, file);
    }
    if (PreguntarQueHacer)
        PreguntarQueHacer(file);
}

// ----- embedded mode

void TDlgExportar_Q11::SetModoIncrustado(QTableView* grid)
{
    // The mode is never switched back, so a dialog used for a grid cannot serve for patients
    // afterwards.
    m_modoIncrustado = true;
    // Takes the title up to the first " - ": "Citas - Agenda" gives "Citas".
    if (grid && grid->window())
        m_nombreIncrustado = grid->window()->windowTitle().section(u" - "_s, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnVrSeleccionarCampos, BtnVrPlantillaLeer, BtnVrPlantillaGuardar,
                                                      BtnVrPlantillaEliminar, TxtCamposSeleccionados, BtnChkRangoDesde,
                                                      BtnChkRangoHasta, LblDesde, LblHasta, DtpIni, DtpFin})
        w->hide();
    Dbg->show();
    // The rows are copied now, so later changes in the grid do not reach the file. Stopping with
    // Escape leaves the rows copied so far, and the preview shows just those.
    m_table = TableFromGrid(grid, [](int done, int total) {
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, u"Reg: "_s + QString::number(done + 1) + u" / "_s + QString::number(total)
                                     + u"\n\n"_s + EscapeLine);
        return !WaitPanelCancelled(WaitPanel);
    });
    WaitPanelHide(WaitPanel);
    MostrarVistaPrevia();
}

void TDlgExportar_Q11::MostrarVistaPrevia()
{
    Dbg->clear();
    // Columns and rows must exist before titles and items are set.
    Dbg->setColumnCount(int(m_table.columns.size()));
    Dbg->setRowCount(int(m_table.rows.size()));
    QStringList titles;
    for (const ExportColumn& column : m_table.columns)
        titles.append(column.label);
    Dbg->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < m_table.columns.size(); ++c)
        if (m_table.columns.at(c).width > 0)
            Dbg->setColumnWidth(c, m_table.columns.at(c).width);
    for (int r = 0; r < m_table.rows.size(); ++r)
        for (int c = 0; c < m_table.columns.size(); ++c) {
            const ExportType type = m_table.columns.at(c).type;
            QString text = PlainCellText(m_table.rows.at(r).at(c), type);
            // Affects only the preview: 12345.5 is shown as "12.345,50", while m_table keeps the
            // number for the writers. An unset cell stays out of this, or it would appear as zero.
            if (type == ExportType::Currency && m_table.rows.at(r).at(c).isValid())
                text = QLocale(QLocale::Spanish).toString(m_table.rows.at(r).at(c).toDouble(), 'f', 2);
            // The table widget takes ownership of the item.
            Dbg->setItem(r, c, new QTableWidgetItem(text));
        }
    // A column as wide as its source's, or as its widest text (within reason)
    // so that the preview shows what will be exported.
    const QFontMetrics metrics(Dbg->font());
    for (int c = 0; c < m_table.columns.size(); ++c) {
        int widest = 0;
        // Only cell texts are measured, each with 12 pixels of margin; a long title does not widen
        // its column.
        for (int r = 0; r < m_table.rows.size(); ++r)
            if (const QTableWidgetItem* item = Dbg->item(r, c))
                widest = std::max(widest, metrics.horizontalAdvance(item->text()) + 12);
        if (widest > Dbg->columnWidth(c))
            Dbg->setColumnWidth(c, std::min(widest, 480));
    }
}
