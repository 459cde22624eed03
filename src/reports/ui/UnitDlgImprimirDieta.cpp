/*
 * Lets the user choose report kinds, options and advice sheets and starts an output for the diet
 * window given by SetVentana. The choices object holds kinds and options: clicks change it, and
 * the Sincronizar methods copy it to the buttons. Advice sheets differ, as their state lives in
 * the switches and the INI. FormShow loads the settings through CargarOpciones, and
 * GuardarOpciones writes them back on OK, on closing and at the end of InitTimer. The dialog is
 * kept between uses, so SetVentana comes before FormShow whenever the diet window may have
 * changed.
 */
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/DialogSupport.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/canvas/Canvas.h"
#include "platform/ini/IniFile.h"
#include "reports/AdviceSheets.h"
#include "reports/ReportStyles.h"
#include "reports/ReportThumbnails.h"
#include "reports/ui/UnitDlgRtf.h"
#include "reports/ui/FamilyPanel.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QCloseEvent>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace dietreport;

namespace {

// Thumbnails: rows of kinds, their y and height.
struct ThumbRow
{
    // Indexes into Kinds(), choices.kinds and miniaturas alike. The rows together must name every
    // kind once, since the tab order and SincronizarMiniaturas go through the whole of miniaturas.
    int kinds[5];
    int y;
    int height;
};
// Each y after the first is the y above plus its height plus a gap of 7: 16 + 177 + 7 = 200 and
// 200 + 177 + 7 = 384. The panel height in the constructor repeats this sum, so the two change
// together.
constexpr ThumbRow kThumbRows[] = {{{0, 1, 2, 9, 10}, 16, 177}, {{3, 5, 12, 7, 13}, 200, 177}, {{4, 6, 11, 8, 14}, 384, 113}};

// The position in kTabs is the tab number used by tabs, paneles and BtnVrTabClick. Its order must
// agree with the named panel pointers in crearPaneles and with the two index constants below.
struct TabInfo
{
    const char* name;
    const char* hint;
    const char* icon;
    const char* panel;
};
constexpr TabInfo kTabs[] = {{"BtnVrTabPortadaLogo", "Portada", "Portada", "PnlPortada"},
                             {"BtnVrTabEstilos", "Estilos", "Paleta", "PnlEstilo"},
                             {"BtnVrTabPremisas", "Consejos", "Valores_de_control", "PnlPremisas"},
                             {"BtnVrTabOpcionesMenu", "Opciones", "Ajustes", "PnlOpciones"},
                             {"BtnVrTabDietaFamiliar", "Dieta Familiar", "Pacientes", "PnlDietaFamiliar"}};
constexpr int kTabOpciones = 3;
constexpr int kTabPremisas = 2;

// The built-in advice sheets the advice-sheet tab offers.
const char* const kPremisasBase[] = {"Base 1", "Base 2"};

// Keeps the Spanish text in the "spanish" property. TraducirSiCambioIdioma translates from it, and
// the advice-sheet buttons also use it as the sheet's name and as part of the INI key, so it must
// stay untranslated.
PaintedImageButton* NewButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", hint);
    button->SetHint(hint);
    return button;
}

} // namespace

// crearPaneles has to come before crearOpciones and crearPremisas, which fill the panels it makes;
// loading the advice sheets also reads the viewport of Sbx. The minimum height is taken last, when
// the layouts hold their content.
TDlgImprimirDieta::TDlgImprimirDieta(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgImprimirDieta"));
    setWindowTitle(QStringLiteral("Imprimir Informes de Dieta"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 16, 0);
    auto* left = new QWidget(Client);
    left->setObjectName(QStringLiteral("PnlMiniaturas"));
    left->setFixedSize(16 + 128 * 5, 16 + 177 + 7 + 177 + 7 + 113 + 16);
    crearMiniaturas(left);
    row->addWidget(left, 0, Qt::AlignTop);
    auto* right = new QWidget(Client);
    crearPaneles(right);
    row->addWidget(right, 1);
    crearSalidas();
    crearOpciones();
    crearPremisas();
    crearEstilos();
    crearPortada();
    crearFamilia();
    Metadata.clear();
    HacerMenzora = false;
    PDFLigero = false;
    resize(1185, 556 + 50);
    FormCreate();
    // Never shorter than its content: the thumbnails, the panels and the
    // bottom bar keep their height when the window is made smaller.
    setMinimumHeight(qMax(538, minimumSizeHint().height()));
}

TDlgImprimirDieta::~TDlgImprimirDieta() = default;

// Places the thumbnails on a fixed grid 128 pixels apart, so the third in a row starts at 16 + 128
// * 2 = 272. miniaturas is filled by kind and not by position, so the tab order can be set only
// after the grid is finished.
void TDlgImprimirDieta::crearMiniaturas(QWidget* parent)
{
    for (const ThumbRow& r : kThumbRows)
        for (int column = 0; column < 5; ++column) {
            const int kind = r.kinds[column];
            const KindInfo& info = Kinds()[size_t(kind)];
            PaintedImageButton* b = NewButton(parent, QString::fromUtf8(info.thumbnail), QString::fromUtf8(info.hint));
            b->setGeometry(16 + 128 * column, r.y, 121, r.height);
            b->setCursor(Qt::PointingHandCursor);
            b->setToolTip(QString::fromUtf8(info.caption));
            // A mock-up of the kind's page in the current style and cover texts.
            b->CustomPainter = [this, b, kind](Canvas& canvas, const QColor&, const QColor&) {
                // Runs at paint time and reads estilo and portada then, so a repaint is enough to
                // show a changed style. HelpContext is 1 for a ticked kind, as set by
                // SincronizarMiniaturas.
                PintarMiniatura(canvas, b->size(), kind, b->HelpContext == 1, b->Caption(), estilo, portada, b->font());
            };
            b->setProperty("landscape", kind == 4 || kind == 6 || kind == 8 || kind == 11 || kind == 14);
            b->setProperty("kind", kind);
            connect(b, &PaintedImageButton::clicked, this, [this, kind] { MiniaturaMouseDown(kind); });
            miniaturas[size_t(kind)] = b;
        }
    // The tab order of the thumbnails is the index of their kind.
    for (int k = 1; k < KindCount; ++k)
        QWidget::setTabOrder(miniaturas[size_t(k - 1)], miniaturas[size_t(k)]);
}

// Builds the row of tab buttons and, inside one scroll area, the panels stacked at the same place.
// They start hidden; BtnVrTabClick shows one of them and gives it its size.
void TDlgImprimirDieta::crearPaneles(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 16, 0, 0);
    auto* tabRow = new QHBoxLayout;
    for (int t = 0; t < 5; ++t) {
        PaintedImageButton* b = NewButton(parent, QString::fromLatin1(kTabs[t].name), QString::fromUtf8(kTabs[t].hint));
        b->IconName = QString::fromLatin1(kTabs[t].icon);
        b->setFixedHeight(32);
        BtnVrAutoSize(b);
        connect(b, &PaintedImageButton::clicked, this, [this, t] { BtnVrTabClick(t); });
        tabs[size_t(t)] = b;
        tabRow->addWidget(b);
    }
    column->addLayout(tabRow);
    Sbx = new QScrollArea(parent);
    Sbx->setObjectName(QStringLiteral("Sbx"));
    Sbx->setFrameShape(QFrame::NoFrame);
    Sbx->setMinimumSize(385, 440);
    Sbx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With true, Qt would size the content itself. Here BtnVrTabClick resizes it to the shown
    // panel, and that size sets the scroll range.
    Sbx->setWidgetResizable(false);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("SbxContenido"));
    inner->setStyleSheet(QStringLiteral("#SbxContenido { background: white; }"));
    Sbx->setWidget(inner);
    // The wheel events of a scroll area arrive at its viewport, so the filter is installed there
    // and not on Sbx.
    Sbx->viewport()->installEventFilter(this);
    column->addWidget(Sbx, 1);
    for (int t = 0; t < 5; ++t) {
        auto* panel = new QWidget(inner);
        panel->setObjectName(QString::fromLatin1(kTabs[t].panel));
        panel->setStyleSheet(QStringLiteral("background: white;"));
        panel->setGeometry(0, 0, 370, 440);
        panel->hide();
        paneles[size_t(t)] = panel;
    }
    PnlPortada = paneles[0];
    PnlEstilo = paneles[1];
    PnlPremisas = paneles[2];
    PnlOpciones = paneles[3];
    PnlDietaFamiliar = paneles[4];
    // The cover, style and family panels belong to work not built yet: each says so.
    for (QWidget* panel : {PnlPortada, PnlEstilo, PnlDietaFamiliar}) {
        auto* label = new QLabel(panel);
        label->setObjectName(panel->objectName() + QStringLiteral("NoDisponible"));
        label->setProperty("spanish", QStringLiteral("Esta sección no está disponible."));
        label->setText(QStringLiteral("Esta sección no está disponible."));
        label->setGeometry(10, 10, 350, 40);
    }
}

// One row of 33 pixels per option, with button i at 10 + 33 * i, so option 1 starts at 43. The
// rounding box is placed over that row by the same sum plus 6 and has to move with it if the row
// height or the order of options changes.
void TDlgImprimirDieta::crearOpciones()
{
    const int width = PnlOpciones->width() - 5;
    for (int i = 0; i < OptionCount; ++i) {
        PaintedImageButton* b = NewButton(PnlOpciones, QStringLiteral("BtnChkOption%1").arg(i),
                                          QString::fromUtf8(OptionList()[size_t(i)].caption));
        b->setGeometry(0, 10 + 33 * i, width, 33);
        b->CheckState = QStringLiteral("Off");
        connect(b, &PaintedImageButton::clicked, this, [this, i] { OpcionClick(i); });
        BtnChkOption[size_t(i)] = b;
    }
    PnlOpciones->setFixedHeight(10 + 33 * OptionCount + 10);
    // The rounding step sits on the dotted end of option 1's caption; it
    // changes only through its arrows.
    UdnRedondeoGramos = new QSpinBox(PnlOpciones);
    UdnRedondeoGramos->setObjectName(QStringLiteral("UdnRedondeoGramos"));
    UdnRedondeoGramos->setRange(RedondeoMin, RedondeoMax);
    UdnRedondeoGramos->setSingleStep(RedondeoPaso);
    UdnRedondeoGramos->setValue(RedondeoDefecto);
    UdnRedondeoGramos->setFocusPolicy(Qt::NoFocus);
    // QSpinBox makes its own line edit. Finding it here lets it be set read-only, so that no typed
    // value can fall between the steps of RedondeoPaso.
    TxtRedondeoGramos = UdnRedondeoGramos->findChild<QLineEdit*>();
    TxtRedondeoGramos->setObjectName(QStringLiteral("TxtRedondeoGramos"));
    TxtRedondeoGramos->setReadOnly(true);
    TxtRedondeoGramos->setFocusPolicy(Qt::NoFocus);
    UdnRedondeoGramos->setGeometry(width - 70 - 10, 10 + 33 + 6, 70, 22);
    UdnRedondeoGramos->raise();
    // Connected after the first setValue, so the default does not count as a change. The -1 passed
    // on says that no kind was clicked: availability is recomputed without a message.
    connect(UdnRedondeoGramos, &QSpinBox::valueChanged, this, [this](int v) {
        choices.redondeo = v;
        ContenidoInformeDietaClick(-1);
    });
}

// Makes the permanent switches, numbered 1 and 2. CargarListaDeConsejos adds the practice's own
// from number 3 and relies on these two being the first entries of BtnChkPremisa.
void TDlgImprimirDieta::crearPremisas()
{
    int y = 10;
    for (const char* name : kPremisasBase) {
        const QString sheet = QString::fromLatin1(name);
        PaintedImageButton* b = NewButton(PnlPremisas, QStringLiteral("BtnChkPremisa%1").arg(BtnChkPremisa.size() + 1), sheet);
        b->setGeometry(0, y, PnlPremisas->width() - 5, 33);
        b->CheckState = QStringLiteral("On");
        connect(b, &PaintedImageButton::clicked, this, [this, b] { PremisaClick(b); });
        BtnChkPremisa.push_back(b);
        y += 33;
    }
    CargarListaDeConsejos(m_context.appIni());
}

QString TDlgImprimirDieta::CarpetaPremisas() const { return QDir(m_context.dataRoot()).filePath(QStringLiteral("Informes")); }

// Rebuilds the practice's rows from the folder and reads the switches from the INI. The buttons of
// the earlier list are deleted, so pointers to them must not be used after the call; the two base
// switches stay.
void TDlgImprimirDieta::CargarListaDeConsejos(const ini::IniFile& ini)
{
    // The practice's sheets follow the two base sheets, each with its edit
    // button; one more button after them adds a sheet.
    while (BtnChkPremisa.size() > 2) {
        delete BtnChkPremisa.back();
        BtnChkPremisa.pop_back();
    }
    for (PaintedImageButton* b : BtnVrPremisaEdit)
        delete b;
    BtnVrPremisaEdit.clear();
    const int width = PnlPremisas->width() - 5;
    int y = 10;
    for (PaintedImageButton* b : BtnChkPremisa) {
        // A base sheet without a stored value starts on, while a practice sheet below starts off.
        // The key is built from the Spanish name, for example "Premisa_Base 1".
        SetBtnChk(*b, ini.ReadBool(SeccionDialogo(), QStringLiteral("Premisa_") + b->property("spanish").toString(), true));
        // QRect::bottom() is the last pixel inside, hence the + 1: the second base switch runs
        // from 43 to 75, and the next row starts at 76.
        y = b->geometry().bottom() + 1;
    }
    const QStringList sheets = ListaDePremisas(CarpetaPremisas());
    // Runs one step past the last sheet, and that step makes the add button: with 2 sheets, i = 2
    // is the add row. The limit of 99 rows means that 99 sheets or more leave no add button.
    for (int i = 0; i <= int(sheets.size()) && i < 99; ++i) {
        const bool add = i == int(sheets.size());
        PaintedImageButton* edit =
            NewButton(PnlPremisas, QStringLiteral("BtnVrPremisaEdit%1").arg(i + 3), add ? QStringLiteral("Nueva Hoja de Consejos") : sheets[i]);
        edit->IconName = add ? QStringLiteral("EditarAñadir") : QStringLiteral("Editar");
        // An icon without caption; the hint tells what it does.
        edit->SetHint(u'|' + Tra(add ? QStringLiteral("Nueva Hoja de Consejos") : QStringLiteral("Editar")));
        edit->setGeometry(width - 33, y, 33, 33);
        edit->show();
        BtnVrPremisaEdit.push_back(edit);
        connect(edit, &PaintedImageButton::clicked, this, [this, edit, add] { PremisaEditClick(edit, add); });
        if (add)
            break;
        PaintedImageButton* b = NewButton(PnlPremisas, QStringLiteral("BtnChkPremisa%1").arg(i + 3), sheets[i]);
        b->setGeometry(0, y, width - 38, 33);
        b->CheckState = QStringLiteral("Off");
        SetBtnChk(*b, ini.ReadBool(SeccionDialogo(), QStringLiteral("Premisa_") + sheets[i], false));
        connect(b, &PaintedImageButton::clicked, this, [this, b] { PremisaClick(b); });
        b->show();
        BtnChkPremisa.push_back(b);
        y += 33;
    }
    // Leaves room for the add row at y and a margin of 10, but is no shorter than the viewport, so
    // the white panel fills it.
    PnlPremisas->setFixedHeight(qMax(y + 33 + 10, Sbx ? Sbx->viewport()->height() : 0));
}

void TDlgImprimirDieta::PremisaClick(PaintedImageButton* b)
{
    // The shell's press has toggled the switch already.
    const bool on = BtnChkIsOn(*b);
    // The switch is stored at once.
    m_context.appIni().WriteBool(SeccionDialogo(), QStringLiteral("Premisa_") + b->property("spanish").toString(), on);
    // Turning a sheet on also ticks the advice kind. Turning sheets off does not untick it, not
    // even with the last one.
    if (on && !choices.kinds[KindPremisas].checked) {
        choices.kinds[KindPremisas].checked = true;
        SincronizarMiniaturas();
    }
}

// Adds, edits, renames or deletes a sheet and reloads the list from the folder. Adding goes on
// into the editor, whereas renaming ends without opening it. Leaving the menu or the name box
// without an answer changes nothing.
void TDlgImprimirDieta::PremisaEditClick(PaintedImageButton* button, bool add)
{
    const QString folder = CarpetaPremisas();
    auto registrar = [this](const QString& file) { m_context.facade().RegistrarFicheroParaSincro(file); };
    // Copied now, because reloading the list deletes this button and its property with it.
    QString name = button->property("spanish").toString();
    QString action = QStringLiteral("Editar");
    if (!add) {
        QMenu menu(this);
        QAction* editar = menu.addAction(Tra(QStringLiteral("Editar")));
        QAction* renombrar = menu.addAction(Tra(QStringLiteral("Renombrar")));
        menu.addSeparator();
        QAction* borrar = menu.addAction(Tra(QStringLiteral("Borrar")));
        QAction* chosen = menu.exec(button->mapToGlobal(QPoint(button->width(), 0)));
        if (!chosen)
            return;
        if (chosen == borrar) {
            const int answer = CallMessageDlgChoice(
                Tra(QStringLiteral("¿Esta seguro?")),
                Tra(QStringLiteral("Se va a proceder a borrar de forma permanente la hoja de consejos ")) + u'"' + name.toUpper() + u'"',
                Tra(QStringLiteral("Sí|No")), 2, false);
            if (answer == 1)
                BorrarPremisa(folder, name, registrar);
            CargarListaDeConsejos(m_context.appIni());
            return;
        }
        action = chosen == renombrar ? QStringLiteral("Renombrar") : chosen == editar ? QStringLiteral("Editar") : QString();
    }
    if (add || action == QLatin1String("Renombrar")) {
        const QString proposal = add ? PropuestaDeNombre(folder, Tra(QStringLiteral("Hoja de Consejos"))) : name;
        bool ok = false;
        const QString typed = QInputDialog::getText(this, Tra(QStringLiteral("Nueva Hoja de Consejos")),
                                                    Tra(QStringLiteral("Indique el nombre para la nueva Hoja de Consejos")),
                                                    QLineEdit::Normal, proposal, &ok);
        // The typed text goes through NombreDePremisa first, so emptiness and duplicates are
        // judged on the name the sheet will really get.
        const QString nuevo = NombreDePremisa(typed);
        if (!ok || nuevo.isEmpty())
            return;
        if (nuevo != name && ListaDePremisas(folder).contains(nuevo)) {
            CallMessageDlgChoice(Tra(QStringLiteral("Nueva Hoja de Consejos")),
                                 Tra(QStringLiteral("Ya existen una Hoja de Consejos con el nombre \"%s\". Use otro nombre."))
                                     .replace(QStringLiteral("%s"), nuevo),
                                 QString(), 1, false);
            return;
        }
        // The file is made before the editor opens, because the editor loads it from disk.
        // registrar is called for it further down, once the editor has ended with OK.
        if (add) {
            CrearPremisa(folder, nuevo,
                         Tra(QStringLiteral("Escriba aqui el texto de la Hoja de Consejos")) + QStringLiteral(" \"") + nuevo.toUpper() + u'"',
                         {});
            name = nuevo;
        } else if (nuevo != name) {
            RenombrarPremisa(folder, name, nuevo, registrar);
            CargarListaDeConsejos(m_context.appIni());
            return;
        }
    }
    if (action == QLatin1String("Editar") || add) {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".Premisa"));
        TDlgRtf editor(this);
        editor.UsarFragmentos(m_context);
        // The file is registered only if it loaded and the editor ended with OK. Otherwise a sheet
        // just added is deleted again, while an existing one stays on disk.
        if (editor.Cargar(file) && editor.exec() == QDialog::Accepted)
            registrar(file);
        else if (add)
            QFile::remove(file); // a new sheet left without OK is not created
    }
    CargarListaDeConsejos(m_context.appIni());
}

void TDlgImprimirDieta::crearSalidas()
{
    QHBoxLayout* bar = BottomLayout();
    // Counts up as buttons are inserted from the front of the bar, so they keep the order of the
    // calls below and stand before what the base dialog put there. The stretch after them pushes
    // the rest to the right.
    int at = 0;
    auto add = [&](PaintedImageButton*& field, const char* name, const char* hint, const char* icon) {
        field = NewButton(ImaBottom, QString::fromLatin1(name), QString::fromUtf8(hint));
        field->IconName = QString::fromLatin1(icon);
        BtnVrAutoSize(field);
        bar->insertWidget(at++, field);
    };
    add(BtnVrImpresora, "BtnVrImpresora", "Impresora", "Impresora");
    add(BtnVrPDF, "BtnVrPDF", "PDF", "PDF");
    add(BtnVrEmail, "BtnVrEmail", "Email", "Email");
    add(BtnVrPantalla, "BtnVrPantalla", "Previsualización", "Ojo");
    add(BtnVrMenzoraWhatsApp, "BtnVrMenzoraWhatsApp", "Menzora WhatsApp", "WhatsApp");
    add(BtnVrMenzoraEmail, "BtnVrMenzoraEmail", "Menzora eMail", "Email");
    add(BtnVrPlantillaLeer, "BtnVrPlantillaLeer", "Leer Plantilla", "Plantilla");
    add(BtnVrPlantillaGuardar, "BtnVrPlantillaGuardar", "Guardar Plantilla", "_Guardar");
    add(BtnVrPlantillaEliminar, "BtnVrPlantillaEliminar", "Eliminar Plantilla", "_Eliminar");
    bar->insertStretch(at, 1);
    for (PaintedImageButton* b : {BtnVrImpresora, BtnVrPDF, BtnVrEmail, BtnVrPantalla})
        connect(b, &PaintedImageButton::clicked, this, [this, b] {
            // An AbortError ends the output quietly. It has to be caught inside the lambda, since
            // Qt does not support exceptions that leave a slot.
            try {
                BtnAClick(b);
            } catch (const AbortError&) {
            }
        });
    for (PaintedImageButton* b : {BtnVrPlantillaLeer, BtnVrPlantillaGuardar, BtnVrPlantillaEliminar})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { PlantillaClick(b); });
    for (PaintedImageButton* b : {BtnVrMenzoraWhatsApp, BtnVrMenzoraEmail})
        connect(b, &PaintedImageButton::clicked, this, [this, b] {
            try {
                BtnVrMenzoraClick(b);
            } catch (const AbortError&) {
            } catch (const AppError& e) {
                CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), QString(), 1, false);
            }
        });
    // BtnOKClick saves the choices and closes, so the button is labelled as a plain close and the
    // cancel button is hidden.
    BtnOK->SetHint(QStringLiteral("Cerrar"));
    BtnOK->setProperty("spanish", QStringLiteral("Cerrar"));
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
}
// ---------------------------------------------------------------- life cycle

void TDlgImprimirDieta::FormShow()
{
    // The order matters: texts are translated, settings are loaded into choices, and only then do
    // the buttons copy them.
    TPatronDlg2::FormShow();
    TraducirSiCambioIdioma();
    CargarOpciones();
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
    ActualizarPlantillas();
    Sbx->verticalScrollBar()->setValue(0);
    // The dialog object outlives a show. The marker makes the first one open the cover tab, and
    // later ones keep the tab the user left.
    if (property("shownOnce").isNull()) {
        setProperty("shownOnce", true);
        BtnVrTabClick(0);
    }
}

// Translates from the stored Spanish text and not from the visible one, so going from one foreign
// language to another works too. Nothing is done while the dictionary's language is that of the
// last pass.
void TDlgImprimirDieta::TraducirSiCambioIdioma()
{
    const QString language = m_context.dictionary().Idioma;
    if (language == UltimoIdiomaEnEsteForm)
        return;
    setWindowTitle(Tra(QStringLiteral("Imprimir Informes de Dieta")));
    const auto buttons = findChildren<PaintedImageButton*>();
    for (PaintedImageButton* b : buttons) {
        const QString spanish = b->property("spanish").toString();
        if (!spanish.isEmpty()) {
            b->SetHint(Tra(spanish));
            // The bottom bar and the tabs take their width from the text and must be measured
            // again; other buttons get theirs from their panel.
            if (b->parentWidget() == ImaBottom || b->objectName().startsWith(QLatin1String("BtnVrTab")))
                BtnVrAutoSize(b);
        }
    }
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->property("spanish").toString().isEmpty())
            label->setText(Tra(label->property("spanish").toString()));
    UltimoIdiomaEnEsteForm = language;
}

// Brings the dialog to what the INI holds. FormShow uses it at opening and BtnCancelarClick to
// drop changes, so it has to overwrite the present state and not merge with it. The style's name
// is settled before the style is loaded.
void TDlgImprimirDieta::CargarOpciones()
{
    choices.redondeo = UdnRedondeoGramos->value();
    choices.Cargar(m_context.appIni());
    const ini::IniFile& ini = m_context.appIni();
    // The sheets are listed afresh at every show.
    CargarListaDeConsejos(ini);
    // The style: the INI's when its file is there, else the first style file;
    // without any the report keeps its built-in look.
    const QString recursos = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos"));
    EstiloNombre = EstiloAlCargar(recursos, ini.ReadString(SeccionDialogo(), QStringLiteral("EstiloInforme"),
                                                            QStringLiteral("Orvane11 Moderno")));
    // Without a style file every value takes its default.
    CargarEstiloDieta();
    BtnEstiloElegirClick(false);
    CargarGuardarPortada(0);
    {
        // Without the block, setValue would emit valueChanged and run the handler from
        // crearOpciones in the middle of loading.
        const QSignalBlocker block(UdnRedondeoGramos);
        UdnRedondeoGramos->setValue(choices.redondeo);
    }
    // The joining words carry their own spaces, as in " de ". Without a window, or with one that
    // has no Modulo, they keep their earlier values.
    if (m_window && m_window->Modulo()) {
        StrDE = u' ' + m_window->Modulo()->TraVM(QStringLiteral("de")) + u' ';
        StrY = u' ' + m_window->Modulo()->TraVM(QStringLiteral("y")) + u' ';
    }
    SincronizarBotonesOpciones();
    CargarFamilia();
}

// The counterpart of CargarOpciones; a setting added to one needs its line in the other, under the
// same key. InitTimer calls it too, so an output run without showing the dialog also saves.
void TDlgImprimirDieta::GuardarOpciones()
{
    GuardarFamilia();
    ini::IniFile& ini = m_context.appIni();
    choices.Guardar(ini);
    ini.WriteString(SeccionDialogo(), QStringLiteral("EstiloInforme"), EstiloNombre);
    CargarGuardarPortada(1);
    for (PaintedImageButton* b : BtnChkPremisa)
        ini.WriteBool(SeccionDialogo(), QStringLiteral("Premisa_") + b->property("spanish").toString(), BtnChkIsOn(*b));
    ini.WriteBool(SeccionDialogo(), QStringLiteral("BtnMiniaturas"), true);
}

void TDlgImprimirDieta::BtnOKClick()
{
    GuardarOpciones();
    accept();
}

// Advice switches keep their new state even here, because PremisaClick has already written them to
// the INI that is read back.
void TDlgImprimirDieta::BtnCancelarClick()
{
    // Everything changed since the last save goes back to what the INI holds.
    CargarOpciones();
    SincronizarMiniaturas();
    reject();
}

// Closing by the window frame keeps the choices, just as OK does.
void TDlgImprimirDieta::closeEvent(QCloseEvent* event)
{
    GuardarOpciones();
    TPatronDlg2::closeEvent(event);
}

bool TDlgImprimirDieta::eventFilter(QObject* watched, QEvent* event)
{
    if (Sbx && watched == Sbx->viewport() && event->type() == QEvent::Wheel) {
        // 30 pixels for each notch of 120.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = Sbx->verticalScrollBar();
        // A notch away from the user gives +120, so the bar goes back by 120 / 4 = 30. Returning
        // true below keeps the scroll area from adding its own step.
        bar->setValue(bar->value() - wheel->angleDelta().y() / 4);
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

// ---------------------------------------------------------------- thumbnails, options and tabs

void TDlgImprimirDieta::MiniaturaMouseDown(int kind)
{
    CheckItem& item = choices.kinds[size_t(kind)];
    item.checked = !item.checked;
    // The kind is passed on only when it was switched on, so unticking one brings no warning.
    if (item.checked)
        ContenidoInformeDietaClick(kind);
    else
        ContenidoInformeDietaClick(-1);
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
}

// Recomputes what is available after a change; callers without a newly ticked kind pass -1. The
// message is for KindColectividades alone, and the test comes after the recomputation so that it
// sees the present state.
void TDlgImprimirDieta::ContenidoInformeDietaClick(int kindClicked)
{
    choices.ActualizarDisponibilidad();
    if (kindClicked == KindColectividades && !choices.kinds[KindColectividades].enabled)
        CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("Solo es posible usar el informe de \"Menú Colectividades\" en dietas con menos de 6 "
                                                "platos y en pacientes tipo \"Empresa\".")),
                             QString(), 1, false);
}

void TDlgImprimirDieta::OpcionClick(int option)
{
    if (!choices.options[size_t(option)].enabled)
        return;
    const bool on = !choices.options[size_t(option)].checked;
    ini::IniFile& ini = m_context.appIni();
    const QString stamp = ini.ReadString(SeccionDialogo(), ClaveAvisoAlergenos(), QString());
    const bool aceptado = QString(stamp).replace(u',', u'.').toDouble() != 0;
    // CambiarOpcion gets the question as a callback and returns whether the acceptance is to be
    // stored. An answer other than 2 or 3 counts as the first choice, which keeps the notice
    // coming.
    const bool ahoraAceptado = choices.CambiarOpcion(option, on, aceptado, [this] {
        const int answer = CallMessageDlgChoice(
            Tra(QStringLiteral("ATENCIÓN")),
            Tra(QStringLiteral("Los avisos de Alérgenos que se muestran son solo a nivel orientativo y no obvian la responsabilidad "
                               "de cerciorarse de las posibles incompatibilidades alimentarias que pudierán existir en la dieta.")),
            Tra(QStringLiteral("Continuar=Y seguir avisando|Continuar=Y no avisar mas|Cancelar=No activa los Alérgenos")), 1, false);
        if (answer == 2)
            return AvisoAlergenos::NoAvisarMas;
        if (answer == 3)
            return AvisoAlergenos::Cancelar;
        return AvisoAlergenos::SeguirAvisando;
    });
    if (ahoraAceptado)
        ini.WriteString(SeccionDialogo(), ClaveAvisoAlergenos(),
                        QString::number(FromQDateTime(QDateTime::currentDateTime()), 'f', 6).replace(u'.', u','));
    ContenidoInformeDietaClick(-1);
    // Redraws from choices whatever the answer was, so an option that was cancelled is not left
    // drawn as on.
    SincronizarBotonesOpciones();
}

void TDlgImprimirDieta::SincronizarBotonesOpciones()
{
    for (int i = 0; i < OptionCount; ++i) {
        PaintedImageButton* b = BtnChkOption[size_t(i)];
        b->BtnState = choices.options[size_t(i)].enabled ? PaintedButtonState::AtRest : PaintedButtonState::Disabled;
        b->CheckState = choices.options[size_t(i)].checked ? QStringLiteral("On") : QStringLiteral("Off");
        b->RepaintButton();
    }
}

void TDlgImprimirDieta::SincronizarMiniaturas()
{
    for (int i = 0; i < KindCount; ++i) {
        PaintedImageButton* b = miniaturas[size_t(i)];
        // HelpContext carries the tick that the thumbnail's painter reads. The other fields are
        // derived from it, so it is set first.
        b->HelpContext = choices.kinds[size_t(i)].checked ? 1 : 0;
        b->CheckState = b->HelpContext ? QStringLiteral("On") : QStringLiteral("Off");
        b->StaysPressed = b->HelpContext == 1;
        b->BtnState = b->HelpContext ? PaintedButtonState::Pressed : PaintedButtonState::AtRest;
        b->RepaintButton();
    }
}

// Shows one panel, hides the others and fits its buttons to the viewport's present width. A tab
// whose BtnState is negative ignores the click.
void TDlgImprimirDieta::BtnVrTabClick(int tab)
{
    if (tabs[size_t(tab)]->BtnState < 0)
        return;
    for (int t = 0; t < 5; ++t) {
        tabs[size_t(t)]->BtnState = t == tab ? PaintedButtonState::Pressed : PaintedButtonState::AtRest;
        tabs[size_t(t)]->StaysPressed = t == tab;
        tabs[size_t(t)]->RepaintButton();
        paneles[size_t(t)]->setVisible(t == tab);
    }
    QWidget* panel = paneles[size_t(tab)];
    panel->move(0, 0);
    const QSize area = Sbx->viewport()->size();
    // The options and advice panels keep their own height and can scroll; the others are made
    // exactly as large as the viewport.
    if (tab == kTabOpciones || tab == kTabPremisas)
        panel->setFixedWidth(area.width());
    else
        panel->setFixedSize(area);
    for (PaintedImageButton* b : panel->findChildren<PaintedImageButton*>()) {
        if (b->property("anchoPropio").toBool())
            continue; // sized by its panel's own layout
        // The advice sheets' edit buttons sit at the right of their switches.
        const bool edit = b->objectName().startsWith(QLatin1String("BtnVrPremisaEdit"));
        // From the third entry on, the switches leave room for an edit button. In a viewport 400
        // wide a base switch is 395 wide and a practice one 357, with its edit button at 362. qMin
        // keeps the start of the search within a list shorter than two.
        const bool practiceSheet = std::find(BtnChkPremisa.begin() + qMin<size_t>(2, BtnChkPremisa.size()), BtnChkPremisa.end(), b)
                                   != BtnChkPremisa.end();
        if (edit) {
            b->setFixedWidth(33);
            b->move(area.width() - 5 - 33, b->y());
        } else {
            b->setFixedWidth(area.width() - 5 - (practiceSheet ? 38 : 0));
        }
    }
    if (tab == kTabOpciones)
        UdnRedondeoGramos->move(area.width() - 5 - 70 - 10, UdnRedondeoGramos->y());
    // The content takes the size of the shown panel, as its height decides how far Sbx scrolls.
    Sbx->widget()->resize(panel->size());
    Sbx->verticalScrollBar()->setValue(0);
}

// Runs one output without the dialog on screen: DietReportOpener stores the button in
// BtnInmediato, calls FormShow, hides the dialog and then calls this. An AbortError is swallowed,
// so the settings are still saved; a null button goes straight to saving.
void TDlgImprimirDieta::InitTimer()
{
    PaintedImageButton* output = BtnInmediato;
    // Cleared before the run, so the request is served once and does not linger for a later call.
    BtnInmediato = nullptr;
    if (output == BtnVrMenzoraWhatsApp || output == BtnVrMenzoraEmail) {
        try {
            BtnVrMenzoraClick(output);
        } catch (const AbortError&) {
        } catch (const AppError& e) {
            CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), QString(), 1, false);
        }
    } else if (output) {
        try {
            BtnAClick(output);
        } catch (const AbortError&) {
        }
    }
    GuardarOpciones();
    hide();
}

// Makes the dialog at first use and keeps it in the context's module table. It has no parent, so
// Holder deletes it. The QPointer turns null if the dialog was destroyed earlier; the delete then
// does nothing, and the next call builds a new one.
TDlgImprimirDieta& DlgImprimirDieta(ShellContext& context)
{
    struct Holder
    {
        QPointer<TDlgImprimirDieta> dialog;
        ~Holder() { delete dialog; }
    };
    Holder& holder = context.moduleTable<Holder>();
    if (!holder.dialog)
        holder.dialog = new TDlgImprimirDieta(context);
    return *holder.dialog;
}

// Stores the pointer without taking ownership. Call it before FormShow or CargarOpciones, which
// take the joining words from the window's Modulo.
void TDlgImprimirDieta::SetVentana(DietWindowView* window)
{
    m_window = window;
}
