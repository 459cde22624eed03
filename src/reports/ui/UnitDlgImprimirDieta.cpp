#include "reports/ui/UnitDlgImprimirDieta.h"
#include "reports/ui/ReportOutputs.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/DialogSupport.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/DietWorkspace.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/Query.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ui/ReportPrinting.h"
#include "reports/AdviceSheets.h"
#include "reports/ReportStyles.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportThumbnails.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "reports/ui/UnitDlgRtf.h"
#include "reports/ui/FamilyPanel.h"
#include "reports/FamilyDiet.h"
#include "reports/TechnicalSheet.h"
#include "reports/WebDiet.h"
#include "core/LocalServers.h"
#include "core/Files.h"
#include "shell/CloudSyncService.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "shell/PatientLinks.h"
#include "platform/text/AnsiCodec.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/ExerciseCatalogue.h"
#include "shell/RecordKinds.h"
#include "core/RecordText.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ModuleHooks.h"
#include "shell/PdfExportSettings.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitFrmMDI.h"

#include "core/CommandLine.h"
#include "core/ui/ProgressPanel.h"
#include "shell/StartupModules.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QScopeGuard>
#include <QToolTip>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace dietreport;

namespace {

// The nutrient lines read from the open diet module.
class VmNutrientSource : public NutrientSource
{
public:
    explicit VmNutrientSource(TVM_Q11& vm) : m_vm(vm) {}
    std::optional<FilaNut> nut(int id) override
    {
        db::Query q(m_vm.database(), QStringLiteral("SELECT Campo, Formato FROM Nut WHERE Id = ?"), {id});
        if (!q.next())
            return std::nullopt;
        return FilaNut{q.text(0), q.text(1)};
    }
    void ingesta(const QString& campo, int d, int meal, double& dia, double& hora) override
    {
        m_vm.CalculaIngestaDiaHora(campo, d, meal, dia, hora);
    }
    TotalesDia totales(int d) override { return m_vm.CalculaTotalesDia(d); }
    bool bancoFitness() override { return m_vm.EsBancoFitness; }

private:
    TVM_Q11& m_vm;
};

// Thumbnails: rows of kinds, their y and height.
struct ThumbRow
{
    int kinds[5];
    int y;
    int height;
};
constexpr ThumbRow kThumbRows[] = {{{0, 1, 2, 9, 10}, 16, 177}, {{3, 5, 12, 7, 13}, 200, 177}, {{4, 6, 11, 8, 14}, 384, 113}};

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

PaintedImageButton* NewButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", hint);
    button->SetHint(hint);
    return button;
}

} // namespace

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
    Sbx->setWidgetResizable(false);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("SbxContenido"));
    inner->setStyleSheet(QStringLiteral("#SbxContenido { background: white; }"));
    Sbx->setWidget(inner);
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
    TxtRedondeoGramos = UdnRedondeoGramos->findChild<QLineEdit*>();
    TxtRedondeoGramos->setObjectName(QStringLiteral("TxtRedondeoGramos"));
    TxtRedondeoGramos->setReadOnly(true);
    TxtRedondeoGramos->setFocusPolicy(Qt::NoFocus);
    UdnRedondeoGramos->setGeometry(width - 70 - 10, 10 + 33 + 6, 70, 22);
    UdnRedondeoGramos->raise();
    connect(UdnRedondeoGramos, &QSpinBox::valueChanged, this, [this](int v) {
        choices.redondeo = v;
        ContenidoInformeDietaClick(-1);
    });
}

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
        SetBtnChk(*b, ini.ReadBool(SeccionDialogo(), QStringLiteral("Premisa_") + b->property("spanish").toString(), true));
        y = b->geometry().bottom() + 1;
    }
    const QStringList sheets = ListaDePremisas(CarpetaPremisas());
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
    PnlPremisas->setFixedHeight(qMax(y + 33 + 10, Sbx ? Sbx->viewport()->height() : 0));
}

void TDlgImprimirDieta::PremisaClick(PaintedImageButton* b)
{
    // The shell's press has toggled the switch already.
    const bool on = BtnChkIsOn(*b);
    // The switch is stored at once.
    m_context.appIni().WriteBool(SeccionDialogo(), QStringLiteral("Premisa_") + b->property("spanish").toString(), on);
    if (on && !choices.kinds[KindPremisas].checked) {
        choices.kinds[KindPremisas].checked = true;
        SincronizarMiniaturas();
    }
}

void TDlgImprimirDieta::PremisaEditClick(PaintedImageButton* button, bool add)
{
    const QString folder = CarpetaPremisas();
    auto registrar = [this](const QString& file) { m_context.facade().RegistrarFicheroParaSincro(file); };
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
    BtnOK->SetHint(QStringLiteral("Cerrar"));
    BtnOK->setProperty("spanish", QStringLiteral("Cerrar"));
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
}

void TDlgImprimirDieta::ActualizarPlantillas()
{
    // Reading and deleting need a template; a deleted one is an empty file.
    bool alguna = false;
    const QDir recursos(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos")));
    for (const QFileInfo& f : recursos.entryInfoList({QStringLiteral("*.PID_Q11")}, QDir::Files))
        alguna = alguna || f.size() > 0;
    SetBtnImaEnabled(*BtnVrPlantillaLeer, alguna);
    SetBtnImaEnabled(*BtnVrPlantillaEliminar, alguna);
    SetBtnImaEnabled(*BtnVrPlantillaGuardar, true);
}

void TDlgImprimirDieta::PlantillaClick(PaintedImageButton* sender)
{
    if (!BtnImaEnabled(*sender))
        return;
    // The button's hint stays off while its menu and action run.
    const QString toolTip = sender->toolTip();
    sender->setToolTip(QString());
    QToolTip::hideText();
    const auto restore = qScopeGuard([this, sender, toolTip] {
        sender->setToolTip(toolTip);
        ActualizarPlantillas();
    });
    const tMenuPlantilla mode = sender == BtnVrPlantillaLeer      ? tMenuPlantilla::mmAbrir
                                : sender == BtnVrPlantillaGuardar ? tMenuPlantilla::mmGuardar
                                                                  : tMenuPlantilla::mmEliminar;
    QString file;
    if (elegirPlantilla) {
        file = elegirPlantilla(mode);
    } else {
        SharedChoiceMenus menus(m_context, this);
        file = menus.MenuPlantilla(Tra(QStringLiteral("Plantilla")) + u' ' + Tra(QStringLiteral("Informe")) + u' '
                                       + Tra(QStringLiteral("Dieta")),
                                   QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/*.PID_Q11")), mode, sender);
    }
    if (file.isEmpty())
        return;
    auto registrar = [this](const QString& path) { m_context.facade().RegistrarFicheroParaSincro(path); };
    if (mode == tMenuPlantilla::mmEliminar) {
        // A deleted template is an empty file, so that the deletion reaches the other computers.
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
        registrar(file);
        return;
    }
    QStringList hojas;
    for (PaintedImageButton* b : BtnChkPremisa)
        hojas << b->property("spanish").toString();
    if (mode == tMenuPlantilla::mmGuardar) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        ini::IniFile ini(file);
        PlantillaInforme p;
        p.choices = choices;
        p.choices.redondeo = UdnRedondeoGramos->value();
        p.portada = portada;
        p.estilo = EstiloNombre;
        p.calidadImagenes = FactorCalidadImagenes;
        p.usarLogo = BtnChkIsOn(*BtnChkUsarLogotipo);
        p.logoALaDerecha = BtnChkIsOn(*BtnChkLogoALaDerecha);
        for (PaintedImageButton* b : BtnChkPremisa)
            p.premisas.emplace_back(b->property("spanish").toString(), BtnChkIsOn(*b));
        GuardarPlantilla(ini, p);
        registrar(file);
        return;
    }
    const ini::IniFile ini(file);
    const PlantillaInforme p = LeerPlantilla(ini, hojas);
    const DietReportChoices previous = choices;
    choices = p.choices;
    for (int i = 0; i < KindCount; ++i)
        choices.kinds[size_t(i)].enabled = previous.kinds[size_t(i)].enabled;
    choices.ActualizarDisponibilidad();
    portada = p.portada;
    FactorCalidadImagenes = p.calidadImagenes;
    MostrarPortada();
    {
        const QSignalBlocker block(CbxImageQuality);
        CbxImageQuality->setCurrentIndex(p.calidadImagenes - 1);
    }
    SetBtnChk(*BtnChkUsarLogotipo, p.usarLogo && BtnImaEnabled(*BtnChkUsarLogotipo));
    SetBtnChk(*BtnChkLogoALaDerecha, p.logoALaDerecha);
    ActualizarLogo();
    if (NombreDeEstiloValido(p.estilo) && QFileInfo(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + p.estilo
                                                                              + QStringLiteral(".QBE"))).size() > 0) {
        EstiloNombre = p.estilo;
        CargarEstiloDieta();
        BtnEstiloElegirClick(false);
    }
    {
        const QSignalBlocker block(UdnRedondeoGramos);
        UdnRedondeoGramos->setValue(choices.redondeo);
    }
    // The switches follow the template; sheets it does not name keep their defaults.
    CargarListaDeConsejos(ini);
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
}

// ---------------------------------------------------------------- life cycle

void TDlgImprimirDieta::FormShow()
{
    TPatronDlg2::FormShow();
    TraducirSiCambioIdioma();
    CargarOpciones();
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
    ActualizarPlantillas();
    Sbx->verticalScrollBar()->setValue(0);
    if (property("shownOnce").isNull()) {
        setProperty("shownOnce", true);
        BtnVrTabClick(0);
    }
}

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
            if (b->parentWidget() == ImaBottom || b->objectName().startsWith(QLatin1String("BtnVrTab")))
                BtnVrAutoSize(b);
        }
    }
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->property("spanish").toString().isEmpty())
            label->setText(Tra(label->property("spanish").toString()));
    UltimoIdiomaEnEsteForm = language;
}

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
        const QSignalBlocker block(UdnRedondeoGramos);
        UdnRedondeoGramos->setValue(choices.redondeo);
    }
    if (m_window && m_window->VM_Q11) {
        StrDE = u' ' + m_window->VM_Q11->TraVM(QStringLiteral("de")) + u' ';
        StrY = u' ' + m_window->VM_Q11->TraVM(QStringLiteral("y")) + u' ';
    }
    SincronizarBotonesOpciones();
    CargarFamilia();
}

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

void TDlgImprimirDieta::BtnCancelarClick()
{
    // Everything changed since the last save goes back to what the INI holds.
    CargarOpciones();
    SincronizarMiniaturas();
    reject();
}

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
    if (item.checked)
        ContenidoInformeDietaClick(kind);
    else
        ContenidoInformeDietaClick(-1);
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
}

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
        b->HelpContext = choices.kinds[size_t(i)].checked ? 1 : 0;
        b->CheckState = b->HelpContext ? QStringLiteral("On") : QStringLiteral("Off");
        b->StaysPressed = b->HelpContext == 1;
        b->BtnState = b->HelpContext ? PaintedButtonState::Pressed : PaintedButtonState::AtRest;
        b->RepaintButton();
    }
}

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
    if (tab == kTabOpciones || tab == kTabPremisas)
        panel->setFixedWidth(area.width());
    else
        panel->setFixedSize(area);
    for (PaintedImageButton* b : panel->findChildren<PaintedImageButton*>()) {
        if (b->property("anchoPropio").toBool())
            continue; // sized by its panel's own layout
        // The advice sheets' edit buttons sit at the right of their switches.
        const bool edit = b->objectName().startsWith(QLatin1String("BtnVrPremisaEdit"));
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
    Sbx->widget()->resize(panel->size());
    Sbx->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------- outputs

QStringList TDlgImprimirDieta::PremisasElegidas() const
{
    QStringList out;
    for (PaintedImageButton* b : BtnChkPremisa)
        if (BtnChkIsOn(*b))
            out << b->property("spanish").toString();
    return out;
}

dietreport::DietReportInputs TDlgImprimirDieta::Entradas()
{
    DietReportInputs in;
    if (!m_window || !m_window->VM_Q11)
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    TVM_Q11& vm = *m_window->VM_Q11;
    m_bank = std::make_unique<SqlDishBank>(vm.database());
    in.dieta = &vm.Dieta;
    in.bank = m_bank.get();
    in.nombrePaciente = m_window->doc.NombrePaciente;
    in.portada = portada;
    if (in.portada.lineas[5].isEmpty())
        in.portada.lineas[5] = m_context.session().Centro();
    if (in.portada.lineas[6].isEmpty())
        in.portada.lineas[6] = m_context.session().Doctor();
    in.estilo = estilo;
    in.choices = choices;
    in.premisas = choices.kind(KindPremisas) ? PremisasElegidas() : QStringList();
    const QString logo = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdVinculado
                                                             + QStringLiteral("LogoDietas.JPG"));
    in.logo = logo;
    in.usarLogo = BtnChkIsOn(*BtnChkUsarLogotipo) && BtnImaEnabled(*BtnChkUsarLogotipo);
    in.logoALaDerecha = BtnChkIsOn(*BtnChkLogoALaDerecha);
    in.factorFamilia = FactorFamilia;
    in.excluidas = m_excluidas;
    TVM_Q11* module = &vm;
    in.traVM = [module](const QString& s) { return module->TraVM(s); };
    in.traVMKey = [module](const QString& key, const QString& def) { return module->TraVM(key, def); };
    in.tra = [this](const QString& s) { return Tra(s); };
    TModDic* dic = &m_context.dictionary();
    in.traFecha = [dic](const QString& f, const QDate& date) { return dic->TraFecha(f, FromQDate(date)); };
    in.money = [](double v) { return CurrencyText(v); };
    const QString comidas = vm.Dieta.ComidasTextos;
    in.nombreComida = [comidas, this](int slot) {
        return MealSlots::GetNombreComida(comidas, slot, [this](const QString& s) { return Tra(s); });
    };
    in.log = [](const QString& line) { qWarning().noquote() << line; };
    m_nutrientes = std::make_unique<VmNutrientSource>(vm);
    in.nutrientes = m_nutrientes.get();
    // A family of one is the patient alone: no scaling.
    RecalcularFamilia();
    if (FpFam->Fam.size() < 2)
        FactorFamilia = 1;
    in.familia = FpFam->Fam.size() >= 2;
    in.factorFamilia = FactorFamilia;
    for (const PersonaFamilia& p : FpFam->Fam)
        in.fam.push_back({p.nombre, double(p.consumo)});
    in.kCalTotal = kCalTotal;
    in.fichaTecnica = [this, module] { return FichaTecnica(*module); };
    {
        std::shared_ptr<BancoCompra> porFamilias = NuevoBancoCompra(vm.database());
        const double factor = in.familia ? FactorFamilia : 1;
        in.fichaTecnicaColumna = [module, porFamilias, factor](const QString& name) {
            std::vector<TotalFicha> totales;
            for (const tTotBroReg& t : module->TotBro)
                totales.push_back({t.Nut.Nombre, t.Nut.Formato, t.Total});
            double grtotal = 0;
            const std::vector<FilaResFam> familias = CalcularIngestaPorFamilias(module->Dieta, *porFamilias, factor, &grtotal);
            const auto columns = ColumnasFichaTecnica(
                totales, familias, grtotal, [module](const QString& key, const QString& def) { return module->TraVM(key, def); });
            return name.compare(QLatin1String("FichaTecnicaC1"), Qt::CaseInsensitive) == 0 ? columns.first : columns.second;
        };
    }
    {
        std::shared_ptr<BancoCompra> compra = NuevoBancoCompra(vm.database());
        const double factor = in.familia ? FactorFamilia : 1;
        in.calcularListaCompra = [compra, factor, module](dataset::DataSet& cds) {
            for (const LineaListaCompra& row : CalcularListaCompra(module->Dieta, *compra, factor)) {
                cds.append();
                cds.fieldByName(u"Semana").setAsInteger(row.semana);
                cds.fieldByName(u"ID").setAsInteger(row.id);
                cds.fieldByName(u"Nombre").setAsString(row.nombre.left(45));
                cds.fieldByName(u"Gramos").setAsFloat(row.gramos);
                cds.fieldByName(u"Familia").setAsString(row.familia.left(40));
                cds.fieldByName(u"PrecioKg").setAsFloat(row.precioKg);
                cds.fieldByName(u"Precio").setAsFloat(row.precio);
                cds.post();
            }
        };
    }
    const QString root = m_context.dataRoot();
    in.carpetaPremisas = QDir(root).filePath(QStringLiteral("Informes"));
    in.fotoReceta = [root](int id) { return QDir(root).filePath(QStringLiteral("Datos/") + TVM_Q11::GetRecPhotoFileName(id)); };
    return in;
}

report::PreparedReport TDlgImprimirDieta::Preparar()
{
    DietReportRun run(Entradas());
    run.hacerMenzora = HacerMenzora;
    run.pdfLigero = PDFLigero;
    report::PreparedReport prepared = run.Preparar();
    Metadata = run.metadata;
    return prepared;
}

bool TDlgImprimirDieta::ComprobarBancoModificado()
{
    if (!m_window || !m_window->doc.ModoReadOnly)
        return true;
    const QString bank = QFileInfo(m_window->VM_Q11->Dieta.DataBank.Fichero).fileName();
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Atención")),
        Tra(QStringLiteral("Al haberse modificado el banco de datos \"%s\" con posterioridad a la creación de esta dieta, no están "
                           "disponibles las opciones de \"Lista de la Compra\", \"Recetas Alternativas\" y \"Formulario de "
                           "Exclusiones\". ¿Qué desea hacer ahora?"))
            .replace(QStringLiteral("%s"), bank),
        Tra(QStringLiteral("Adaptar=Adapta la dieta al banco de datos para poder acceder a dichas opciones.|Continuar=Continua el "
                           "proceso de todas formas (no aparecerán todas las recetas).|Cancela=Cancela la operación.")),
        1, false);
    if (answer == 1) {
        m_window->ModoReadOnly_Verifica();
        return true;
    }
    return answer == 2;
}

bool TDlgImprimirDieta::PrepararDatosInforme()
{
    if (choices.kind(KindPremisas) && PremisasElegidas().isEmpty()) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), Tra(QStringLiteral("No hay Hojas de Consejos seleccionadas")), QString(), 1,
                             false);
        return false;
    }
    const bool readOnly = m_window && m_window->doc.ModoReadOnly;
    choices.kinds[KindCompra].enabled = !readOnly;
    choices.kinds[KindAlternativas].enabled = !readOnly;
    const int meals = m_window && m_window->VM_Q11 ? int(m_window->VM_Q11->Dieta.GetNumPlatos()) : 0;
    const PatientPageState* patient = m_context.moduleHooks().patientState;
    choices.kinds[KindColectividades].enabled = meals >= 1 && meals <= 5 && patient && patient->EsEmpresa;
    m_kindsAvailabilityKnown = true;
    if (choices.option(OptAlergenos)) {
        TVM_Q11& vm = *m_window->VM_Q11;
        bool hayDatos = false;
        try {
            hayDatos = vm.database().scalar(QStringLiteral("SELECT COUNT(*) FROM IngAle")).toInt() > 0;
        } catch (const std::exception&) {
        }
        if (!hayDatos) {
            const int answer = CallMessageDlgChoice(
                Tra(QStringLiteral("ATENCIÓN")),
                Tra(QStringLiteral("Aunque está marcada la opción de mostrar los Alérgenos parece que el banco de recetas que esta "
                                   "usando no dispone todavia de la información correspondiente. Puede añadir dicha información "
                                   "abriendo el banco en \"Personalizar\" y proceder a adaptar el banco con la información de "
                                   "alérgenos (mensaje en rojo en la parte inferior). ¿Qué desea hacer ahora?")),
                Tra(QStringLiteral("Desactivar=Desactiva la opción de mostrar los Alérgenos|Continuar=Seguirá saliendo este mensaje")), 1,
                false);
            if (answer == 1)
                choices.options[OptAlergenos].checked = false;
        }
    }
    GuardarOpciones();
    PDFLigero = choices.option(OptPdfLigero);
    m_excluidas.reset();
    if (choices.kind(KindAlternativas) || choices.kind(KindPlanning) || choices.kind(KindPlanningVertical) || choices.kind(KindFicha)) {
        try {
            const auto& tables = m_window->caches->exclusiones(m_window->settings, {});
            std::set<int> ids;
            for (auto it = tables.CeR.cbegin(); it != tables.CeR.cend(); ++it)
                ids.insert(it.key());
            m_excluidas = ids;
        } catch (const std::exception&) {
            // Without the exclusion tables the alternatives are left out.
        }
    }
    return true;
}

bool TDlgImprimirDieta::ComprobarFinDeSemana()
{
    if (!choices.kindChecked(KindColectividades) || !choices.option(OptOcultarFinDeSemana))
        return true;
    const TDieta_Q11& dieta = m_window->VM_Q11->Dieta;
    const QString buttons = Tra(QStringLiteral("Continuar|Cancelar"));
    if (dieta.FechaInicio == 0)
        return CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                                    Tra(QStringLiteral("Se ha seleccionado la opción de ocultar el sábado y domingo en el menú de "
                                                       "colectividades, pero no hay una fecha inicial y no se puede determinar el día "
                                                       "de la semana de dichos días. ¿Desea continuar de todos modos?")),
                                    buttons, 1, false)
               == 1;
    const QDate start = ToQDate(dieta.FechaInicio);
    for (int d = 0; d < dieta.GetNumDias(); ++d) {
        if (start.addDays(d).dayOfWeek() < 6)
            continue;
        for (const tPlato& plato : dieta.Platos[size_t(d)])
            if (plato.Receta > 0)
                return CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                                            Tra(QStringLiteral("Se ha seleccionado la opción de ocultar el sábado y domingo en el "
                                                               "menú de colectividades, pero hay recetas asignadas en dichos días. "
                                                               "¿Desea continuar de todos modos?")),
                                            buttons, 1, false)
                       == 1;
    }
    return true;
}

bool TDlgImprimirDieta::ComprobarAceite()
{
    if (choices.option(OptIngredientes) || !choices.option(OptAceite))
        return true;
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Atención")),
        Tra(QStringLiteral("Ha selecionado 2 opciones incompatibles.")) + QStringLiteral("\n\n")
            + Tra(QStringLiteral("No puede mostrarse el aceite de oliva al final del día si no se muestran los ingredientes en los menús.")),
        Tra(QStringLiteral("Mostrar Ingredientes=Se activa la opción de mostrar ingredientes.|Ocultar Aceite=Se desactiva la opción de "
                           "mostrar aceite al final del día.|Cancelar=Detiene la operación.")),
        1, false);
    if (answer == 1)
        choices.options[OptIngredientes].checked = true;
    else if (answer == 2)
        choices.options[OptAceite].checked = false;
    else
        return false;
    SincronizarBotonesOpciones();
    return true;
}

report::PdfOptions TDlgImprimirDieta::OpcionesPdf() const
{
    report::PdfOptions options;
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow())) {
        options = main->frxPDF.ToPdfOptions(m_titulo);
        options.producer = ProgramaDelPdf(main->windowTitle());
    } else {
        // Without the main window, the program's PDF settings as stored.
        PdfExportSettings settings;
        settings.Read(m_context.appIni());
        settings.ConfigurarFrxPdf(false, false);
        options = settings.ToPdfOptions(m_titulo);
    }
    if (options.producer.isEmpty())
        options.producer = (QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion()).trimmed();
    options.author = AutorDelPdf(m_context.session().Centro(), m_context.session().Doctor());
    options.title = m_titulo;
    options.subject = QStringLiteral(" ");
    options.creator = options.producer;
    return options;
}

bool TDlgImprimirDieta::BtnAClick(PaintedImageButton* sender)
{
    if (!sender || sender->BtnState == PaintedButtonState::Disabled || !m_window)
        return false;
    if ((choices.kindChecked(KindCompra) || choices.kindChecked(KindAlternativas)) && !ComprobarBancoModificado())
        return false;
    if (!PrepararDatosInforme() || !ComprobarFinDeSemana() || !ComprobarAceite())
        return false;
    GuardarOpciones();
    const QString coverTitle = portada.lineas[7].isEmpty() ? Tra(QStringLiteral("Informe de Dieta Personalizado")) : portada.lineas[7];
    m_titulo = TituloInforme(m_window->doc.NombrePaciente, coverTitle, NombreDieta(m_window->doc.FullFilePath),
                             ahora ? ahora() : QDateTime::currentDateTime());
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow()))
        main->frxPDF.ConfigurarFrxPdf(sender == BtnVrPDF, sender == BtnVrPDF);
    Salida(sender);
    PDFLigero = false;
    return true;
}

void TDlgImprimirDieta::Salida(PaintedImageButton* sender)
{
    const QString fileName = m_titulo + QStringLiteral(".PDF");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (sender == BtnVrImpresora) {
        const report::PreparedReport prepared = Preparar();
        QApplication::restoreOverrideCursor();
        QPrinter printer;
        printer.setDocName(m_titulo);
        const bool go = elegirImpresora ? elegirImpresora(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (go)
            report::printReport(prepared, printer);
    } else if (sender == BtnVrPantalla) {
        QApplication::restoreOverrideCursor();
        auto build = [this] { return Preparar(); };
        if (mostrarVistaPrevia) {
            mostrarVistaPrevia(build);
        } else {
            TDlgVistaPrevia preview(m_context, this);
            preview.VistaPreviaVM = true;
            // The preview's outputs are this dialog's own.
            preview.OnOutput = [this, &preview](TDlgVistaPrevia::Output output) {
                preview.reject();
                PaintedImageButton* target = output == TDlgVistaPrevia::Output::Printer ? BtnVrImpresora
                                             : output == TDlgVistaPrevia::Output::Pdf   ? BtnVrPDF
                                                                                        : BtnVrEmail;
                QTimer::singleShot(0, this, [this, target] {
                    try {
                        BtnAClick(target);
                    } catch (const AbortError&) {
                    }
                });
            };
            preview.PantallaCompleta = choices.option(OptPantallaCompleta);
            preview.Preview(build);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (sender == BtnVrPDF) {
        const QString file = reportoutputs::SavePdf(this, m_titulo, fileName, Preparar(), OpcionesPdf(),
                                                    pedirFicheroPdf, abrirFichero);
        if (!file.isEmpty())
            m_ultimoPdf = file;
    } else if (sender == BtnVrEmail) {
        reportoutputs::EmailContents contents;
        if (const PatientPageState* patient = m_context.moduleHooks().patientState) {
            const QString address = GetRegStr(patient->RegFichaPaciente, QStringLiteral("Email"));
            if (!address.isEmpty())
                contents.recipient = m_window->doc.NombrePaciente + QStringLiteral(" <") + address + u'>';
        }
        contents.subject = m_titulo;
        reportoutputs::EmailPdf(
            m_context, fileName, [this] { return Preparar(); }, OpcionesPdf(), contents,
            [this](const QString& file) { m_ultimoPdf = file; }, mostrarEmail,
            [this](const QString& t) { return Tra(t); });
    } else {
        Preparar();
    }
}

void TDlgImprimirDieta::InitTimer()
{
    PaintedImageButton* output = BtnInmediato;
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

void TDlgImprimirDieta::SetVentana(TFrmMainABS* window)
{
    m_window = window;
}

// ---------------------------------------------------------------- family diet

void TDlgImprimirDieta::crearFamilia()
{
    // The family list replaces the panel's "not available" note.
    if (auto* note = PnlDietaFamiliar->findChild<QLabel*>(PnlDietaFamiliar->objectName() + QStringLiteral("NoDisponible")))
        delete note;
    FpFam = new TFamilyPanel(PnlDietaFamiliar);
    FpFam->tra = [this](const QString& s) { return Tra(s); };
    FpFam->alCambiar = [this] { RecalcularFamilia(); };
}

void TDlgImprimirDieta::RecalcularFamilia()
{
    if (!FpFam)
        return;
    std::optional<std::pair<double, double>> rango;
    QString titular = QStringLiteral("Titular");
    if (m_window && m_window->VM_Q11) {
        TVM_Q11& vm = *m_window->VM_Q11;
        titular = vm.TraVM(titular);
        const int i = vm.CcaFind(1, tcRangoNutriente_Q11);
        if (i >= 0)
            rango = std::make_pair(vm.CCA[size_t(i)].Min, vm.CCA[size_t(i)].Max);
    }
    for (PersonaFamilia& p : FpFam->Fam)
        p.consumo = ConsumoPersona(p, p.nombre == titular, rango);
    // A diet of 0 kcal keeps the factor at 1: its grams cannot be scaled.
    const FactorResultado r = FactorDeFamilia(FpFam->Fam, kCal);
    kCalTotal = r.kCalTotal;
    FactorFamilia = r.factor;
}

void TDlgImprimirDieta::CargarFamilia()
{
    if (!FpFam)
        return;
    std::vector<PersonaFamilia>& fam = FpFam->Fam;
    fam.clear();
    if (m_window && m_window->VM_Q11) {
        TVM_Q11& vm = *m_window->VM_Q11;
        fam = FamiliaDesdeTexto(vm.Dieta.Familia);
        if (fam.empty())
            fam.emplace_back();
        PersonaFamilia& titular = fam.front();
        titular.nombre = vm.TraVM(QStringLiteral("Titular"));
        try {
            RecordFacade& f = m_context.facade();
            const auto valor = [&f](const char* name) {
                return int(std::lround(f.BuscaValor(QString::fromLatin1(name), QString(), 0, 0)));
            };
            PersonaFamilia p = titular;
            p.sexo = valor("Sexo") == 1 ? QStringLiteral("H") : QStringLiteral("M");
            p.peso = valor("Peso");
            p.edad = valor("Edad");
            p.altura = valor("Altura");
            p.actividad = valor("ActividadFisicaObj");
            titular = p;
        } catch (const Q11Error&) {
            // The patient's values cannot be read: the row stays as stored.
        }
    }
    RecalcularFamilia();
    FpFam->Repintar();
}

void TDlgImprimirDieta::GuardarFamilia()
{
    if (!FpFam || !m_window || !m_window->VM_Q11)
        return;
    const QString line = FamiliaATexto(FpFam->Fam);
    if (line == m_window->VM_Q11->Dieta.Familia)
        return;
    // The patient's row is rebuilt from the patient's measurements at every
    // showing, and every output stores the family: only the persons beside
    // the patient make the family a change of the diet. A refreshed patient
    // row alone leaves the diet as it was (no undo step, nothing to save).
    const auto besidePatient = [](std::vector<PersonaFamilia> fam) {
        if (!fam.empty())
            fam.erase(fam.begin());
        return FamiliaATexto(fam);
    };
    if (besidePatient(FpFam->Fam) == besidePatient(FamiliaDesdeTexto(m_window->VM_Q11->Dieta.Familia)))
        return;
    m_window->DownUndo(Tra(QStringLiteral("Dieta de Familia")));
    m_window->VM_Q11->Dieta.Familia = line;
}

// ---------------------------------------------------------------- technical sheet

QString TDlgImprimirDieta::ExclusionesEnVigorDeLaDieta(TVM_Q11& vm)
{
    QString paciente, siempre;
    try {
        RecordFacade& facade = m_context.facade();
        siempre = GetRegStr(facade.GetReg(RecordKinds::IdExclusionesYCondiciones), QStringLiteral("Exclusiones"));
        const qint64 id = facade.IdPacienteActual();
        if (id > 0)
            paciente = GetRegStr(facade.GetReg(id), QStringLiteral("Exclusiones"));
    } catch (const Q11Error&) {
        // Without the records the diet's own exclusions are listed.
    }
    return ExclusionesEnVigor(vm.Dieta.Exclusiones, paciente, siempre);
}

QString TDlgImprimirDieta::FichaTecnica(TVM_Q11& vm)
{
    vm.Calcula(tafTodo, 0);
    FichaTecnicaEntrada in;
    in.banco = QFileInfo(vm.Dieta.DataBank.Fichero).fileName();
    // The exercise plan of the file page, when the page is there and its plan is loaded.
    QWidget* main = DlgMainWindow();
    if (TChdScroll* page = main ? main->findChild<TChdScroll*>() : nullptr) {
        const PatientPageState* state = m_context.moduleHooks().patientState;
        const double peso = state ? PesoDelPlan(state->RegPlanDeEjercicios) : 0;
        std::vector<EjercicioFicha> rows;
        for (const ExercisePlanRow& r : page->decisions().exerciseRows)
            rows.push_back({r.EjercicioTraslate.isEmpty() ? r.Ejercicio : r.EjercicioTraslate, r.Minutos, r.Dias, r.Kcal(peso)});
        in.ejercicios = rows;
    }
    in.exclusiones = ExclusionesEnVigorDeLaDieta(vm);
    db::Database* database = &vm.database();
    in.nombre = [database](QChar kind, const QString& id) -> std::optional<QString> {
        const char* table = kind == u'S' ? "Sit" : kind == u'F' ? "Fam" : kind == u'I' ? "Ing" : kind == u'R' ? "Rec" : "Pal";
        if (!database->tableExists(QString::fromLatin1(table)))
            return std::nullopt;
        db::Query q(*database, QStringLiteral("SELECT Nombre FROM \"%1\" WHERE Id = ?").arg(QString::fromLatin1(table)), {id});
        if (!q.next())
            return std::nullopt;
        return q.text(0);
    };
    const std::vector<tTotReg>& tot = vm.Tot();
    const int days = int(vm.Dieta.Platos.size());
    for (size_t i = 0; i < vm.CCA.size(); ++i) {
        CondicionFicha c;
        c.cca = vm.CCA[i];
        if (i < tot.size()) {
            c.totalComida = tot[i].Horas;
            c.totalDia = tot[i].Dia;
        }
        for (int d = 0; d < days; ++d)
            c.totalPorDia.push_back(vm.TotDia(int(i), d));
        in.condiciones.push_back(c);
    }
    in.comidasEnUso = vm.ComidasEnUso;
    const QString comidas = vm.Dieta.ComidasTextos;
    in.nombreComida = [comidas, this](int slot) {
        return MealSlots::GetNombreComida(comidas, slot, [this](const QString& s) { return Tra(s); });
    };
    const TDateTime inicio = vm.Dieta.FechaInicio;
    const QString dia = Tra(QStringLiteral("Día"));
    TModDic* dic = &m_context.dictionary();
    in.nombreDia = [inicio, dia, dic](int d) {
        return MealSlots::GetNombreDia(d, inicio, dia, [dic](TDateTime t) { return dic->TraFecha(QStringLiteral("dddd"), t); });
    };
    in.numDias = days;
    in.modoDeportivo = m_window && m_window->EsModoDeportivo;
    in.dieta = &vm.Dieta;
    in.strY = StrY;
    in.pdfLigero = PDFLigero;
    in.traVM = [&vm](const QString& s) { return vm.TraVM(s); };
    in.tra = [this](const QString&, const QString& def) { return Tra(def); };
    const QString text = ObtenerFichaTecnica(in);
    vm.CalculaTotBro();
    return text;
}

// ---------------------------------------------------------------- exclusions form

std::shared_ptr<dietreport::FormularioExclusiones> TDlgImprimirDieta::FormularioExclusiones()
{
    if (!m_window || !m_window->VM_Q11)
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    TVM_Q11& vm = *m_window->VM_Q11;
    TextosExclusiones t;
    t.titulo = Tra(QStringLiteral("Formulario de  Exclusiones"));
    t.instrucciones = Tra(QStringLiteral("<b>Instrucciones:</b> Marque con una cruz las familias e ingredientes que no desea que "
                                         "aparezcan en su dieta. Marque también las tipologias que no sean de su agrado. Tenga en "
                                         "cuenta que una mayor diversidad de ingredientes ofrecerá dietas más variadas."));
    t.textoDerecha = m_window->doc.NombrePaciente.toUpper() + QStringLiteral(" - ") + LongDateText(NowLocal());
    // A header line left at its default takes the session's centre and doctor.
    const auto linea = [](const QString& text, const QString& session) {
        return text.isEmpty() || text.startsWith(QLatin1String("txtlinea"), Qt::CaseInsensitive) ? session : text;
    };
    t.centro = linea(portada.lineas[5], m_context.session().Centro());
    t.doctor = linea(portada.lineas[6], m_context.session().Doctor());
    t.copyright = portada.textoAPieDePagina;
    TVM_Q11* module = &vm;
    return std::make_shared<dietreport::FormularioExclusiones>(vm.database(), t,
                                                               [module](const QString& s) { return module->TraVM(s); });
}

void TDlgImprimirDieta::MostrarFormularioExclusiones()
{
    std::shared_ptr<dietreport::FormularioExclusiones> form = FormularioExclusiones();
    auto build = [form] { return report::prepareReport(form->rpt); };
    if (mostrarVistaPrevia) {
        mostrarVistaPrevia(build);
        return;
    }
    TDlgVistaPrevia preview(m_context, this);
    preview.PantallaCompleta = choices.option(OptPantallaCompleta);
    preview.Preview(build);
}

// ---------------------------------------------------------------- web diet

QString TDlgImprimirDieta::ObtenerLinkMenzora()
{
    const settings::TSettings& live = m_context.settings().Live();
    RecordFacade& facade = m_context.facade();
    const QString id = QString::number(facade.IdPacienteActual());
    const bool includePassword = live.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks;
    const QString hash = includePassword ? GetRegStr(facade.GetReg(id), QStringLiteral("HashClave")) : QString();
    if (includePassword && hash.isEmpty()) {
        CallBeep();
        CallMessageDlgChoice(QString(),
                             QStringLiteral("E587ufp: El paciente no tiene Password. Asígnele uno en sus Datos Personales para "
                                            "enviarle el link."),
                             QString(), 2, false);
        throw AbortError();
    }
    return LinkDietaWeb(PortalHost(live.Instalacion.PortalWeb, LocalServers()),
                        TokenDietaWeb(m_context.session().Numero(), id, includePassword, hash));
}

bool TDlgImprimirDieta::SincronizarDietaWeb()
{
    WaitPanelShow(WaitPanel, QStringLiteral("Data Sincro..."));
    if (sincronizar) {
        sincronizar();
        return true;
    }
    CloudSyncService* sync = m_context.moduleHooks().cloudSync;
    if (!sync)
        return true; // no synchronisation in this installation: nothing to wait for
    bool ended = false, done = false, timedOut = false, cancelled = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(std::max(0, esperaSincroMs));
    if (SyncDialogHook* dialog = m_context.moduleHooks().syncDialog) {
        // The synchronisation window, starting by itself and closing when
        // done; what it reports at the end is passed on to whoever listened.
        const std::function<void(bool, bool)> before = dialog->onPassEnded;
        dialog->onPassEnded = [&, before](bool ok, bool tookWebTexts) {
            ended = true;
            done = ok;
            if (before)
                before(ok, tookWebTexts);
        };
        const auto restore = qScopeGuard([dialog, before] { dialog->onPassEnded = before; });
        // A pass that does not end in time is stopped; the window then closes.
        connect(&limit, &QTimer::timeout, this, [&timedOut, dialog] {
            timedOut = true;
            dialog->stopPass();
        });
        limit.start();
        dialog->open(true, false);
    } else {
        // Without the window: one pass of the synchronisation service, waited
        // for behind the wait panel (Escape stops the waiting, not the pass).
        const qint64 patient = m_context.facade().IdPacienteActual();
        if (!sync->requestBackgroundPass(patient) && !sync->backgroundRunning()) {
            ended = true; // the installation only sends, or the pass is not possible now
        } else {
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(100);
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!sync->backgroundRunning()) {
                    ended = done = true;
                    loop.quit();
                } else if (WaitPanelCancelled(WaitPanel)) {
                    cancelled = true;
                    loop.quit();
                }
            });
            connect(&limit, &QTimer::timeout, &loop, [&] {
                timedOut = true;
                loop.quit();
            });
            poll.start();
            limit.start();
            loop.exec();
        }
    }
    limit.stop();
    if (ended && done)
        return true;
    WaitPanelHide(WaitPanel);
    if (cancelled)
        return false; // the user stopped waiting: the pass goes on by itself
    QString text =
        timedOut ? Tra(QStringLiteral("La sincronización no terminó en %1 segundos.")).arg(std::max(1, esperaSincroMs / 1000))
                 : Tra(QStringLiteral("La sincronización no se completó."));
    text += u' ' + Tra(QStringLiteral("La dieta en web se enviará al servidor en la próxima sincronización; hasta entonces "
                                        "el paciente no podrá verla con el enlace."));
    CallMessageDlgChoice(Tra(QStringLiteral("Atención")), text, Tra(QStringLiteral("Cerrar")), 1, false);
    return false;
}

void TDlgImprimirDieta::CopiarLogoWeb()
{
    if (!(BtnChkIsOn(*BtnChkUsarLogotipo) && BtnImaEnabled(*BtnChkUsarLogotipo)))
        return;
    const QFileInfo logo(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdVinculado
                                                             + QStringLiteral("LogoDietas.JPG")));
    if (!logo.isFile() || logo.size() <= 0)
        return;
    // The copy carries the logo's age, so that an unchanged logo is not written again.
    const QString path = QDir(m_context.dataRoot()).filePath(QString::fromLatin1(kLogoWeb));
    const QDateTime age = logo.lastModified();
    const QFileInfo copy(path);
    if (copy.isFile() && copy.lastModified().toSecsSinceEpoch() == age.toSecsSinceEpoch())
        return;
    const QByteArray bytes = BytesLogoWeb(logo.absoluteFilePath());
    if (bytes.isEmpty())
        return;
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
        files->grabaFicheroBytes(QString::fromLatin1(kLogoWeb), bytes);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        BytesToFile(path, bytes);
    }
    QFile written(path);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(age, QFileDevice::FileModificationTime);
}

void TDlgImprimirDieta::BtnVrMenzoraClick(PaintedImageButton* sender)
{
    std::array<bool, KindCount> kinds{};
    for (int i = 0; i < KindCount; ++i)
        kinds[size_t(i)] = choices.kind(i);
    if (!DietaWebAdmitida(kinds)) {
        CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("Los informes Menú Colectividades, Menú con Fotos, Planning Comidas y Menú del día no "
                                                "son compatibles con la Dieta en Web. Seleccione alguno de los menús: diario, "
                                                "columnas, distribuido o Planning Días para poder continuar.")),
                             Tra(QStringLiteral("Cerrar")), 1, false);
        if (!isVisible() && !property("testing").toBool())
            exec();
        return;
    }
    if (!m_window || !m_window->VM_Q11)
        throw AppError(Tra(QStringLiteral("No hay ninguna dieta abierta.")));
    // The message template is checked before anything is written.
    const settings::TSettings& live = m_context.settings().Live();
    const QString plantilla = live.Mensajes.TxtTextoWhatsAppMenzora;
    const bool whatsApp = sender == BtnVrMenzoraWhatsApp;
    if (whatsApp)
        MensajeWhatsAppDietaWeb(plantilla, QString());
    else
        MensajeEmailDietaWeb(plantilla, QString());

    TVM_Q11& vm = *m_window->VM_Q11;
    HacerMenzora = true;
    const auto hideWait = qScopeGuard([] { WaitPanelHide(WaitPanel); });
    try {
        // A run stopped by its checks ends the publication before any file is written.
        if (!BtnAClick(sender)) {
            HacerMenzora = false;
            return;
        }
        WaitPanelShow(WaitPanel, Tra(QStringLiteral("303"), QStringLiteral("Creando fichero Menzora...")));
        // A cover title left empty gives the file the report's own title, the
        // one the printed diet's name takes, so that the portal has one to show.
        const bool conTitulo = std::any_of(Metadata.cbegin(), Metadata.cend(), [](const QString& l) {
            return l.startsWith(QLatin1String("Titulo="), Qt::CaseInsensitive);
        });
        if (!conTitulo)
            Metadata.prepend(QStringLiteral("Titulo=") + Tra(QStringLiteral("Informe de Dieta Personalizado")));
        if (choices.option(OptPiramideWeb)) {
            vm.Piramide_Borrar();
            vm.Piramide_Llenar();
            std::array<double, 7> levels{};
            for (size_t i = 0; i < 7; ++i)
                levels[i] = vm.Piramide[i];
            AnyadirMetadato(Metadata, QStringLiteral("Piramide"), TextoPiramide(levels));
        }
        if (choices.option(OptAlergenos) && (choices.kind(KindPlanning) || choices.kind(KindPlanningVertical))) {
            SqlDishBank bank(vm.database());
            AnyadirMetadato(Metadata, QStringLiteral("LeyendaAlergenos"),
                            TextoLeyendaAlergenos([&bank](int id) -> std::optional<std::pair<QString, bool>> {
                                const std::optional<Alergeno> a = bank.alergeno(id);
                                if (!a)
                                    return std::nullopt;
                                return std::make_pair(a->nombre, a->oculto);
                            }));
        }
        Metadata << QStringLiteral("Final=Final");
    } catch (...) {
        HacerMenzora = false;
        throw;
    }
    HacerMenzora = false;
    WaitPanelShow(WaitPanel, Tra(QStringLiteral("302"), QStringLiteral("Grabando fichero Menzora...")));
    const QString file = FicheroDietaWeb(m_window->doc.FullFilePath);
    const QByteArray bytes = BytesDietaWeb(Metadata);
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles) {
        files->grabaFicheroBytes(file, bytes);
    } else {
        const QString path = QDir(m_context.dataRoot()).filePath(QString(file).replace(u'\\', u'/'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        BytesToFile(path, bytes);
    }
    CopiarLogoWeb();
    m_ultimoFicheroWeb = file;
    const QString link = ObtenerLinkMenzora();
    // The file must reach the server before the patient opens the link.
    SincronizarDietaWeb();
    WaitPanelHide(WaitPanel);

    const QString id = QString::number(m_context.facade().IdPacienteActual());
    if (whatsApp) {
        const QString text = MensajeWhatsAppDietaWeb(plantilla, link);
        // Under "Debug" the developer opens the link itself to look at the diet.
        if (IsDebugOption()) {
            if (abrirEnNavegador)
                abrirEnNavegador(link);
            else
                OpenDocument(link);
        } else if (abrirWhatsApp)
            abrirWhatsApp(id, text);
        else if (auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow()))
            mdi->OpenWhatsApp(id, QString(), text);
        return;
    }
    RecordFacade& facade = m_context.facade();
    QString reg = facade.GetReg(id);
    QString address = GetRegStr(reg, QStringLiteral("Email")).trimmed();
    if (address.isEmpty()) {
        QString answer;
        const QString who = (GetRegStr(reg, QStringLiteral("Nombre")) + u' ' + GetRegStr(reg, QStringLiteral("Apellidos"))).trimmed();
        const QString question = Tra(QStringLiteral("Introduzca un correo electrónico para el paciente")) + QStringLiteral(" \"")
                                 + who + u'"';
        const bool ok = pedirTexto ? pedirTexto(Tra(QStringLiteral("Email")), question, answer)
                                   : DlgEdit()->Texto(Tra(QStringLiteral("Email")), question, answer);
        if (!ok || answer.trimmed().isEmpty())
            return;
        SetRegStr(reg, QStringLiteral("email"), answer.trimmed());
        facade.PostReg(id, reg);
        reg = facade.GetReg(id);
        address = GetRegStr(reg, QStringLiteral("Email")).trimmed();
        if (address.isEmpty())
            return;
    }
    TShellWindows* windows = ShellWindows(m_context);
    if (!windows)
        return;
    const MensajeEmailWeb m = MensajeEmailDietaWeb(plantilla, link);
    TDlgEmail& email = windows->DlgEmail();
    email.ModoAutomatico = false;
    email.TxtDestinatario->setText(address);
    email.TxtAsunto->setText(m.asunto);
    email.TxtCuerpo->setPlainText(m.cuerpo);
    email.FicherosAdosados.clear();
    email.ActualizaLblAdjunto();
    if (mostrarEmail)
        mostrarEmail(email);
    else
        email.exec();
}
