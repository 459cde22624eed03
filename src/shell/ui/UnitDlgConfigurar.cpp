#include "shell/ui/UnitDlgConfigurar.h"

#include "core/ColourScheme.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsDialogRules.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace settings;

namespace {

struct PageInfo
{
    const char* caption;
    const char* icon;
};

const PageInfo Pages[] = {
    {"Programa", "Actualizaciones"}, {"Ajustes", "Ajustes"}, {"Email", "Email"},
    {"Factura", "Gestión_de_caja"}, {"Velmora", "Velmora"}, {"Orvane Web", "Movil"},
    {"Mensajes", "WhatsApp_SI+Email_ID"}, {"Proxy", "Proxy"},
};

using BoolField = bool& (*)(TSettings&);
#define FIELD(path) [](TSettings& s) -> bool& { return s.path; }

// A painted check button of the model: its name, group, message number and
// Spanish text (caption: the first sentence; hint: the whole text).
struct CheckInfo
{
    const char* name;
    const char* group;
    int message;
    const char* spanish;
    BoolField field;
};

const CheckInfo AjustesChecks[] = {
    {"BtnChkAlIniciarAbrirAgenda", "En la ejecución del programa", 522,
     "Al iniciar el programa mostrar la agenda de citas para el día de hoy.", FIELD(Ajustes.BtnChkAlIniciarAbrirAgenda)},
    {"BtnChkSincroNubeAlIniciarYCerrar", "En la ejecución del programa", 523,
     "Al iniciar y finalizar el programa, realiza una sincronización de datos.", FIELD(Ajustes.BtnChkSincroNubeAlIniciarYCerrar)},
    {"BtnChkAlIniciarBuscarActualizaciones", "En la ejecución del programa", 524,
     "Cada 15 días, al iniciar el programa comprueba si hay nuevas revisiones del programa.",
     FIELD(Ajustes.BtnChkAlIniciarBuscarActualizaciones)},
    {"BtnChkAlIniciarMostrarNovedades", "En la ejecución del programa", 525,
     "Si se reinstala o actualiza el programa, al iniciar el mismo muestra las nuevas funcionalidades y mejoras.",
     FIELD(Ajustes.BtnChkAlIniciarMostrarNovedades)},
    {"BtnChkGraficoIMCenKG", "Aspecto", 526, "Los valores de IMC se muestran en kilos.", FIELD(Ajustes.BtnChkGraficoIMCenKG)},
    {"BtnChkUsarMasaMuscularTotal", "Aspecto", 527, "Usar \"Masa Muscular Total\" en lugar de \"Masa Magra\".",
     FIELD(Ajustes.BtnChkUsarMasaMuscularTotal)},
    {"BtnChkOcultarImpedanciasYaf", "Aspecto", 528,
     "En la tabla de datos, ocultar los valores de impedancias y ángulos de fase.", FIELD(Ajustes.BtnChkOcultarImpedanciasYaf)},
    {"BtnChkMejorarVisibilidadDeColores", "Aspecto", 529,
     "Mejora el contraste entre colores para personas con visión limitada.", FIELD(Ajustes.BtnChkMejorarVisibilidadDeColores)},
    {"BtnChkCriterioWHO_OMS", "Clasificación de la Obesidad", 530, "Usa el criterio de clasificación de WHO/OMS.",
     FIELD(Ajustes.BtnChkCriterioWHO_OMS)},
    {"BtnChkCriterioSEEDO2000", "Clasificación de la Obesidad", 531, "Usa el criterio de clasificación de  SEEDO 2000",
     FIELD(Ajustes.BtnChkCriterioSEEDO2000)},
    {"BtnChkCriterioNIH", "Clasificación de la Obesidad", 532, "Usa el criterio de clasificación de NIH.",
     FIELD(Ajustes.BtnChkCriterioNIH)},
    {"BtnChkAniversariosEnLaAgenda", "Agenda", 533, "Mostrar los aniversarios en la cabecera del día de la agenda.",
     FIELD(Ajustes.BtnChkAniversariosEnLaAgenda)},
};

const CheckInfo VelmoraChecks[] = {
    {"BtnChkExcluyeIngPrin", "Tipo de Exclusión", 282,
     "Excluye solo las Recetas que tengan por Ingrediente Principal alguno de los ingredientes excluidos.",
     FIELD(Velmora.BtnChkExcluyeIngPrin)},
    {"BtnChkExcPorFaltaNutriente", "Tipo de Exclusión", 283,
     "Se excluyen las recetas que no disponen de suficiente información de nutrientes para valorar las condiciones establecidas.",
     FIELD(Velmora.BtnChkExcPorFaltaNutriente)},
    {"BtnChkExcPorEstacionalidad", "Tipo de Exclusión", 568,
     "Se excluyen las recetas que usen ingredientes que no esten disponibles según la epoca del año.",
     FIELD(Velmora.BtnChkExcPorEstacionalidad)},
    {"BtnChkAvisoRecetasExcluidas", "Tipo de Exclusión", 567,
     "Se muestra un aviso al guardar o imprimir una dieta si esta incluye recetas que estan excluidas.",
     FIELD(Velmora.BtnChkAvisoRecetasExcluidas)},
    {"BtnChkMostrarRepeticiones", "Repeticiones de recetas", 284,
     "Se muestran las recetas que están repetidas, con un número que relaciona las repeticiones.",
     FIELD(Velmora.BtnChkMostrarRepeticiones)},
    {"BtnChkRepeticionesPorNombre", "Control de Repeticiones", 541,
     "Se limita la repetición de recetas por su nombre y no por el ingrediente principal que utiliza.",
     FIELD(Velmora.BtnChkRepeticionesPorNombre)},
    {"BtnChkRepeticionesPorTipologia", "Control de Repeticiones", 460, "Se limita la repetición de recetas por su tipología.",
     FIELD(Velmora.BtnChkRepeticionesPorTipologia)},
    {"BtnChkVerificaPorcentajesTotales", "Ajuste de rango en condiciones", 534,
     "Verifica que los campos porcentuales sumen 100%. Cuando se usan condiciones en las premisas de nutrientes porcentuales "
     "(como Prótidos, glúcidos, lípidos o grasas poli/mono/Sat) se  ajusta el tercer valor para que corresponda con la "
     "diferencia de los 2 primeros.",
     FIELD(Velmora.BtnChkVerificaPorcentajesTotales)},
    {"BtnChkGrasasPMSxKcal", "Ajuste de rango en condiciones", 535,
     "El % de las Grasa Poli/Mono/Saturadas se corresponden con el % de kCalorias totales que proporcionan., y no con el "
     "procentaje de lipidos.",
     FIELD(Velmora.BtnChkGrasasPMSxKcal)},
    {"BtnChkAutomataRedondeo10", "Autómata", 536, "Redondeo a 10 Gramos", FIELD(Velmora.BtnChkAutomataRedondeo10)},
    {"BtnChkGramosBase", "Autómata", 537,
     "Usar solo Gramos Base. Las raciones se ceñiran siempre al valor establecido en el campo \"Gramos Base\" de la receta.",
     FIELD(Velmora.BtnChkGramosBase)},
    {"BtnChkExcluirBloqueadas", "Autómata", 538, "Excluye incluso en celdas bloqueadas.", FIELD(Velmora.BtnChkExcluirBloqueadas)},
    {"BtnChkModoAbreviado", "Visualización", 539, "Modo Abreviado.", FIELD(Velmora.BtnChkModoAbreviado)},
    {"BtnChkSoloNutrientes", "Visualización", 540, "Solo Nutrientes (Ctrl+W). Muestra los gráficos de nutrientes en cada celda.",
     FIELD(Velmora.BtnChkSoloNutrientes)},
    {"BtnChkColoresVivos", "Visualización", 0, "Usar colores vivos", FIELD(Velmora.BtnChkColoresVivos)},
};

const CheckInfo OtherChecks[] = {
    {"BtnChkTLS", "", 0, "Requiere TLS", FIELD(Email.BtnChkTLS)},
    {"BtnChkMonedasAlternativas", "", 0, "Monedas alternativas", FIELD(Factura.BtnChkMonedasAlternativas)},
    {"BtnChkIncluirElPasswordEnLosLinks", "", 542, "Incluir el password en los links de AppWeb.",
     FIELD(OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks)},
};

struct MessageInfo
{
    const char* name;
    const char* revert;
    int label;
    const char* spanishLabel;
    QString TMensajes::*field;
    QString (*defaultText)();
};

const MessageInfo MessageTexts[] = {
    {"TxtTextoWhatsAppPassword", "BtnVrRevertirTextoPassword", 544, "Texto al enviar el password",
     &TMensajes::TxtTextoWhatsAppPassword, &TMensajes::DefaultPassword},
    {"TxtTextoWhatsAppCitas", "BtnVrRevertirTextoCitas", 545, "Texto al avisar de citas en la agenda",
     &TMensajes::TxtTextoWhatsAppCitas, &TMensajes::DefaultCitas},
    {"TxtTextoWhatsAppInformes", "BtnVrRevertirTextoInformes", 546, "Texto al enviar informes",
     &TMensajes::TxtTextoWhatsAppInformes, &TMensajes::DefaultInformes},
    {"TxtTextoWhatsAppFerlune", "BtnVrRevertirTextoFerlune", 549, "Texto al avisar de una supervisión (Ferlune)",
     &TMensajes::TxtTextoWhatsAppFerlune, &TMensajes::DefaultFerlune},
    {"TxtTextoWhatsAppMenzora", "BtnVrRevertirTextoMenzora", 548, "Texto al enviar dietas",
     &TMensajes::TxtTextoWhatsAppMenzora, &TMensajes::DefaultMenzora},
    {"TxtTextoWhatsAppEncuesta", "BtnVrRevertirTextoEncuesta", 547, "Texto al enviar encuesta",
     &TMensajes::TxtTextoWhatsAppEncuesta, &TMensajes::DefaultEncuesta},
};

int& ValueField(TSettings& s, const QString& name)
{
    TAjustes& a = s.Ajustes;
    if (name == u"BtnDiferenciaInicial")
        return a.BtnDiferenciaInicial;
    if (name == u"BtnNumeroDeSemanas")
        return a.BtnNumeroDeSemanas;
    if (name == u"BtnHoraInicio")
        return a.BtnHoraInicio;
    if (name == u"BtnHoraFinal")
        return a.BtnHoraFinal;
    if (name == u"BtnRedondeoMinutos")
        return a.BtnRedondeoMinutos;
    if (name == u"BtnMinutosPorVisita")
        return a.BtnMinutosPorVisita;
    return a.BtnNumeroDiasAlImprimir;
}

// The first sentence of a hint, as the check's caption.
QString FirstSentence(const QString& text)
{
    const qsizetype stop = text.indexOf(QStringLiteral(". "));
    return stop < 0 ? text : text.left(stop + 1);
}

const ValueButtonInfo& ValueInfo(const QString& name)
{
    for (const ValueButtonInfo& info : ValueButtons())
        if (name == QLatin1String(info.name))
            return info;
    return ValueButtons().front();
}

QGroupBox* GroupOf(QWidget* page, std::map<QString, QGroupBox*>& groups, const QString& title)
{
    auto found = groups.find(title);
    if (found != groups.end())
        return found->second;
    auto* group = new QGroupBox(title, page);
    group->setObjectName(QStringLiteral("Grp") + QString(title).remove(u' '));
    new QVBoxLayout(group);
    page->layout()->addWidget(group);
    groups[title] = group;
    return group;
}

// A label whose Spanish text the translation pass reads from its property.
QLabel* SpanishLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setProperty("spanish", QString::fromUtf8(text));
    return l;
}

} // namespace

// ---- QR paint box ----

TQrPaintBox::TQrPaintBox(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TQrPaintBox::SetLink(const QString& link)
{
    m_link = link;
    setToolTip(link);
    m_code = QrCodeImage(link);
    update();
}

void TQrPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_code.isNull())
        return;
    const QSize size = QrScaledSize(m_code.size(), this->size());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(QPoint(0, 0), size), m_code);
}

void TQrPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- The dialog ----

TDlgConfigurar::TDlgConfigurar(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_store(context.settings())
{
    setObjectName(QStringLiteral("DlgConfigurar"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(860, 600);

    AbrirConShell = [](const QString& target) { OpenDocument(target); };
    // Without a portal host there is no agenda link to show.
    ObtenerLinkParaAgendaWeb = [this] {
        try {
            return ::ObtenerLinkParaAgendaWeb(m_context);
        } catch (const AppError&) {
            return QString();
        }
    };
    ElegirDeMenu = &ElegirDeDlgMenu;
    MenuSelectImagenFile = [this](const QString& title, const QString& target) {
        const QString source = QFileDialog::getOpenFileName(
            this, title, QString(), QStringLiteral("All (*.png *.jpg *.jpeg *.bmp)"));
        if (source.isEmpty())
            return false;
        QDir().mkpath(QFileInfo(target).absolutePath());
        ShrinkImageFile(source, target, LogoMaxSide);
        return true;
    };

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BarraMenu = new QWidget(Client);
    BarraMenu->setObjectName(QStringLiteral("BarraMenu"));
    BarraMenu->setFixedWidth(150);
    BarraMenu->setAutoFillBackground(true);
    QPalette barPalette = BarraMenu->palette();
    barPalette.setColor(QPalette::Window, MainWindowScheme::BarraMenu());
    BarraMenu->setPalette(barPalette);
    auto* bar = new QVBoxLayout(BarraMenu);
    bar->setContentsMargins(6, 8, 6, 8);
    bar->setSpacing(4);
    PageControl = new QStackedWidget(Client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    row->addWidget(BarraMenu);
    row->addWidget(PageControl, 1);

    int index = 0;
    for (const PageInfo& info : Pages) {
        const QString caption = QString::fromUtf8(info.caption);
        m_pageCaptions.append(caption);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Tab") + QString(caption).remove(u' '));
        page->setProperty("caption", caption);
        PageControl->addWidget(page);

        auto* button = new PaintedImageButton(QStringLiteral("BtnMenu") + QString::number(index), BarraMenu);
        button->IconName = QString::fromUtf8(info.icon);
        button->IconWhiteSubstitute = MainWindowScheme::BarraMenu();
        button->Setting.parentLeftAligned = true;
        button->setFixedHeight(34);
        connect(button, &PaintedImageButton::clicked, this, [this, button] { BtnMenuClick(button); });
        bar->addWidget(button);
        BtnMenu.append(button);
        ++index;
    }
    bar->addStretch(1);

    buildPrograma(PageControl->widget(0));
    buildAjustes(PageControl->widget(1));
    buildEmail(PageControl->widget(2));
    buildFactura(PageControl->widget(3));
    buildVelmora(PageControl->widget(4));
    buildOrvaneWeb(PageControl->widget(5));
    buildMensajes(PageControl->widget(6));
    buildProxy(PageControl->widget(7));

    m_init = new QTimer(this);
    m_init->setSingleShot(true);
    m_init->setInterval(100);
    connect(m_init, &QTimer::timeout, this, &TDlgConfigurar::InitTimer);

    FormCreate();
    traducir();
    // Creation: the message texts keep their defaults for the revert
    // buttons, the scrolling boxes start at the top, the first page shows,
    // then every setting is loaded.
    for (const MessageInfo& m : MessageTexts)
        m_defaultTexts[QString::fromUtf8(m.name)] = m.defaultText();
    for (QScrollArea* box : m_scrollBoxes)
        box->verticalScrollBar()->setValue(0);
    LblVersion->setText(tra(QStringLiteral("Versión")) + QStringLiteral(": ")
                        + (QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("-")
                                                                            : QCoreApplication::applicationVersion()));
    PaginaAMostrar = m_pageCaptions.first();
    MostrarPagina(PaginaAMostrar);
    modelToControls(m_store.Live());
    // The SMTP options and test and the backup window come from the shell's
    // widget library (ModuleSetup), which wires AbrirVentana.
    if (SettingsWindowsHook* windows = context.moduleHooks().settingsWindows)
        windows->attachSettingsDialog(*this);
}

TDlgConfigurar::~TDlgConfigurar() = default;

QString TDlgConfigurar::tra(const QString& text) const
{
    return Tra(text);
}

QString TDlgConfigurar::str(int number, const QString& spanish) const
{
    return m_context.dictionary().Str(number, spanish);
}

PaintedImageButton* TDlgConfigurar::addButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", caption);
    button->SetHint(caption);
    button->setFixedHeight(28);
    button->setMinimumWidth(40);
    return button;
}

QLineEdit* TDlgConfigurar::addEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

PaintedImageButton* TDlgConfigurar::addCheck(QWidget* page, const QString& name)
{
    auto* check = new PaintedImageButton(name, page);
    check->CheckState = QStringLiteral("Off");
    check->setFixedHeight(26);
    check->setMinimumWidth(200);
    check->Setting.parentLeftAligned = true;
    Checks[name] = check;
    return check;
}

void TDlgConfigurar::buildPrograma(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    LblVersion = new QLabel(page);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    column->addWidget(LblVersion);

    auto* agenda = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    LblAgendaWeb = new QLabel(page);
    LblAgendaWeb->setObjectName(QStringLiteral("LblAgendaWeb"));
    TxtLinkAgendaWeb = new QLabel(page);
    TxtLinkAgendaWeb->setObjectName(QStringLiteral("TxtLinkAgendaWeb"));
    TxtLinkAgendaWeb->setCursor(Qt::PointingHandCursor);
    TxtLinkAgendaWeb->installEventFilter(this);
    LbAyudaQrAgendaWeb = new QLabel(page);
    LbAyudaQrAgendaWeb->setObjectName(QStringLiteral("LbAyudaQrAgendaWeb"));
    LbAyudaQrAgendaWeb->setWordWrap(true);
    texts->addWidget(LblAgendaWeb);
    texts->addWidget(TxtLinkAgendaWeb);
    texts->addWidget(LbAyudaQrAgendaWeb);
    texts->addStretch(1);
    PbxQR_Agenda = new TQrPaintBox(page);
    PbxQR_Agenda->setObjectName(QStringLiteral("PbxQR_Agenda"));
    PbxQR_Agenda->setFixedSize(150, 150);
    connect(PbxQR_Agenda, &TQrPaintBox::clicked, this, &TDlgConfigurar::TxtLinkAgendaWebClick);
    agenda->addLayout(texts, 1);
    agenda->addWidget(PbxQR_Agenda);
    column->addLayout(agenda);
    for (QWidget* w : {static_cast<QWidget*>(LblAgendaWeb), static_cast<QWidget*>(TxtLinkAgendaWeb),
                       static_cast<QWidget*>(PbxQR_Agenda), static_cast<QWidget*>(LbAyudaQrAgendaWeb)})
        w->setVisible(false);

    auto* distribuidor = new QLabel(page);
    distribuidor->setObjectName(QStringLiteral("LblDistribuidor"));
    column->addWidget(distribuidor);
    txtDirPlantillas = new QLabel(page);
    txtDirPlantillas->setObjectName(QStringLiteral("txtDirPlantillas"));
    txtDirPlantillas->setCursor(Qt::PointingHandCursor);
    txtDirPlantillas->installEventFilter(this);
    column->addWidget(txtDirPlantillas);

    auto* buttons = new QHBoxLayout;
    BtnUsuarios = addButton(page, QStringLiteral("BtnUsuarios"), QStringLiteral("Usuarios"));
    BtnConsultas = addButton(page, QStringLiteral("BtnConsultas"), QStringLiteral("Consultas"));
    BtnExportar = addButton(page, QStringLiteral("BtnExportar"), QStringLiteral("Exportar"));
    BtnImportar = addButton(page, QStringLiteral("BtnImportar"), QStringLiteral("Importar"));
    BtnCopiaDeSeguridad = addButton(page, QStringLiteral("BtnCopiaDeSeguridad"), QStringLiteral("Copia de Seguridad"));
    BtnAccessLog = addButton(page, QStringLiteral("BtnAccessLog"), QStringLiteral("Registro de accesos"));
    BtnExportarApuntes = addButton(page, QStringLiteral("BtnExportarApuntes"), QStringLiteral("Exportar apuntes"));
    for (PaintedImageButton* b : {BtnUsuarios, BtnConsultas, BtnExportar, BtnImportar, BtnCopiaDeSeguridad, BtnAccessLog,
                                  BtnExportarApuntes}) {
        buttons->addWidget(b);
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnVentanaClick(b); });
    }
    // The access log is reached from the main window; the cash-entry export
    // is for administrators.
    BtnAccessLog->setVisible(false);
    BtnExportarApuntes->setVisible(m_context.session().TienePrivilegios(QStringLiteral("A")));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

QWidget* TDlgConfigurar::scrollingBox(QWidget* page, const QString& name)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QScrollArea(page);
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBoxes.append(box);
    outer->addWidget(box);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 12, 16, 12);
    box->setWidget(inner);
    return inner;
}

void TDlgConfigurar::buildAjustes(QWidget* page)
{
    QWidget* inner = scrollingBox(page, QStringLiteral("ScbAjustes"));
    auto* column = static_cast<QVBoxLayout*>(inner->layout());
    std::map<QString, QGroupBox*> groups;
    for (const char* title : {"En la ejecución del programa", "Aspecto", "Clasificación de la Obesidad", "Plan de Objetivos", "Agenda"})
        GroupOf(inner, groups, QString::fromUtf8(title));
    for (const CheckInfo& c : AjustesChecks) {
        QGroupBox* group = GroupOf(inner, groups, QString::fromUtf8(c.group));
        PaintedImageButton* check = addCheck(group, QString::fromUtf8(c.name));
        group->layout()->addWidget(check);
    }
    BtnChkCriterioWHO_OMS = Checks.at(QStringLiteral("BtnChkCriterioWHO_OMS"));
    BtnChkCriterioSEEDO2000 = Checks.at(QStringLiteral("BtnChkCriterioSEEDO2000"));
    BtnChkCriterioNIH = Checks.at(QStringLiteral("BtnChkCriterioNIH"));
    for (PaintedImageButton* c : {BtnChkCriterioWHO_OMS, BtnChkCriterioSEEDO2000, BtnChkCriterioNIH})
        connect(c, &PaintedImageButton::clicked, this, [this, c] { BtnChkCriterioClick(c); });

    QGroupBox* plan = GroupOf(inner, groups, QStringLiteral("Plan de Objetivos"));
    for (const ValueButtonInfo& info : settings::ValueButtons()) {
        const QString name = QString::fromLatin1(info.name);
        QGroupBox* group = (name == u"BtnDiferenciaInicial" || name == u"BtnNumeroDeSemanas")
            ? plan : GroupOf(inner, groups, QStringLiteral("Agenda"));
        PaintedImageButton* button = addButton(group, name, QString::fromUtf8(info.caption));
        button->setMaximumWidth(360);
        group->layout()->addWidget(button);
        ValueButtons[name] = button;
        m_values[name] = 0;
        connect(button, &PaintedImageButton::clicked, this, [this, button] { BtnValorClick(button, true); });
    }
    column->addStretch(1);
}

void TDlgConfigurar::buildEmail(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    TxtEmailHost = addEdit(page, QStringLiteral("TxtEmailHost"));
    TxtEmailPort = addEdit(page, QStringLiteral("TxtEmailPort"));
    TxtEmailPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), TxtEmailPort));
    TxtEmailUser = addEdit(page, QStringLiteral("TxtEmailUser"));
    TxtEmailPassword = addEdit(page, QStringLiteral("TxtEmailPassword"));
    TxtEmailPassword->setEchoMode(QLineEdit::Password);
    BtnVrVerPasswordEmail = addButton(page, QStringLiteral("BtnVrVerPasswordEmail"), QStringLiteral("Ver"));
    BtnVrVerPasswordEmail->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordEmail->setMinimumWidth(60);
    BtnVrVerPasswordEmail->installEventFilter(this);
    auto* password = new QHBoxLayout;
    password->addWidget(TxtEmailPassword, 1);
    password->addWidget(BtnVrVerPasswordEmail);
    TxtEmailRemitente = addEdit(page, QStringLiteral("TxtEmailRemitente"));
    TxtEmailConCopia = addEdit(page, QStringLiteral("TxtEmailConCopia"));
    TxtFinalDeTexto = new QPlainTextEdit(page);
    TxtFinalDeTexto->setObjectName(QStringLiteral("TxtFinalDeTexto"));
    TxtFinalDeTexto->setMaximumHeight(90);
    BtnChkTLS = addCheck(page, QStringLiteral("BtnChkTLS"));
    BtnChkTLS->setMinimumWidth(140);
    BtnVrSmtpConfig = addButton(page, QStringLiteral("BtnVrSmtpConfig"), QStringLiteral("Opciones SMTP"));
    BtnVrSmtpConfig->IconName = QStringLiteral("Configurar");
    BtnProbarSMTP = addButton(page, QStringLiteral("BtnProbarSMTP"), QStringLiteral("Probar SMTP"));
    BtnVrLogoEmail = addButton(page, QStringLiteral("BtnVrLogoEmail"), QStringLiteral("Logo Email"));
    BtnVrLogoEmail->IconName = QStringLiteral("Logotipo");
    // The SMTP option menu and test belong to the e-mail options window.
    for (PaintedImageButton* b : {BtnVrSmtpConfig, BtnProbarSMTP})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnVentanaClick(b); });
    connect(BtnVrLogoEmail, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoEmail); });

    auto label = [page](const char* name, const char* text) { return SpanishLabel(page, name, text); };
    form->addRow(label("LblEmailHost", "Host SMTP"), TxtEmailHost);
    form->addRow(label("LblEmailPort", "Port"), TxtEmailPort);
    form->addRow(label("LblEmailUser", "Usuario"), TxtEmailUser);
    form->addRow(label("LblEmailPassword", "Password"), password);
    form->addRow(label("LblEmailRemitente", "Email Remitente"), TxtEmailRemitente);
    form->addRow(label("LblEmailConCopia", "Email con Copia oculta a"), TxtEmailConCopia);
    form->addRow(label("LblFinalDeTexto", "Final de Texto"), TxtFinalDeTexto);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnChkTLS);
    buttons->addWidget(BtnVrSmtpConfig);
    buttons->addWidget(BtnProbarSMTP);
    buttons->addWidget(BtnVrLogoEmail);
    buttons->addStretch(1);
    form->addRow(buttons);
}

void TDlgConfigurar::buildFactura(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    auto* memos = new QHBoxLayout;
    auto memo = [&](const char* name, const char* caption) {
        auto* box = new QVBoxLayout;
        QLabel* l = SpanishLabel(page, (QByteArray("Lbl") + name).constData(), caption);
        auto* edit = new QPlainTextEdit(page);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setMaximumHeight(110);
        box->addWidget(l);
        box->addWidget(edit);
        memos->addLayout(box);
        return edit;
    };
    txtCabeceraFactura = memo("txtCabeceraFactura", "Cabecera Factura");
    txtPieFactura = memo("txtPieFactura", "Pie de Factura");
    column->addLayout(memos);

    auto* taxes = new QFormLayout;
    TxtNombreDelImpuesto = addEdit(page, QStringLiteral("TxtNombreDelImpuesto"));
    TxtNombreDelImpuesto2 = addEdit(page, QStringLiteral("TxtNombreDelImpuesto2"));
    auto* tax1 = new QLabel(page);
    tax1->setObjectName(QStringLiteral("LblNombreDelImpuesto"));
    auto* tax2 = new QLabel(page);
    tax2->setObjectName(QStringLiteral("LblNombreDelImpuesto2"));
    taxes->addRow(tax1, TxtNombreDelImpuesto);
    taxes->addRow(tax2, TxtNombreDelImpuesto2);
    column->addLayout(taxes);

    auto* row = new QHBoxLayout;
    BtnVrLogoFactura = addButton(page, QStringLiteral("BtnVrLogoFactura"), QStringLiteral("Logo Factura"));
    BtnVrLogoFactura->IconName = QStringLiteral("Logotipo");
    connect(BtnVrLogoFactura, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoFactura); });
    BtnChkMonedasAlternativas = addCheck(page, QStringLiteral("BtnChkMonedasAlternativas"));
    connect(BtnChkMonedasAlternativas, &PaintedImageButton::clicked, this, &TDlgConfigurar::BtnChkMonedasAlternativasClick);
    row->addWidget(BtnVrLogoFactura);
    row->addWidget(BtnChkMonedasAlternativas);
    row->addStretch(1);
    column->addLayout(row);

    DbgMonedas = new QTableWidget(0, 3, page);
    DbgMonedas->setObjectName(QStringLiteral("DbgMonedas"));
    DbgMonedas->verticalHeader()->setVisible(false);
    DbgMonedas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DbgMonedas->setMinimumHeight(110);
    connect(DbgMonedas, &QTableWidget::cellChanged, this, [this](int row, int) {
        // Typing into the last row opens a new empty one.
        if (row == DbgMonedas->rowCount() - 1 && DbgMonedas->item(row, 0) && !DbgMonedas->item(row, 0)->text().isEmpty())
            DbgMonedas->insertRow(DbgMonedas->rowCount());
    });
    column->addWidget(DbgMonedas, 1);
}

void TDlgConfigurar::buildVelmora(QWidget* page)
{
    QWidget* inner = scrollingBox(page, QStringLiteral("ScbVelmora"));
    auto* column = static_cast<QVBoxLayout*>(inner->layout());
    std::map<QString, QGroupBox*> groups;
    for (const CheckInfo& c : VelmoraChecks) {
        QGroupBox* group = GroupOf(inner, groups, QString::fromUtf8(c.group));
        group->layout()->addWidget(addCheck(group, QString::fromUtf8(c.name)));
    }
    BtnChkModoAbreviado = Checks.at(QStringLiteral("BtnChkModoAbreviado"));
    BtnChkSoloNutrientes = Checks.at(QStringLiteral("BtnChkSoloNutrientes"));
    for (PaintedImageButton* c : {BtnChkModoAbreviado, BtnChkSoloNutrientes})
        connect(c, &PaintedImageButton::clicked, this, [this, c] { BtnChkExclusivoClick(c); });
    column->addStretch(1);
}

void TDlgConfigurar::buildOrvaneWeb(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    TxtTextoOrvaneWeb = addEdit(page, QStringLiteral("TxtTextoOrvaneWeb"));
    TxtLinkOrvaneWeb = addEdit(page, QStringLiteral("TxtLinkOrvaneWeb"));
    BtnProbarLinkOrvaneWeb = addButton(page, QStringLiteral("BtnProbarLinkOrvaneWeb"), QStringLiteral("Probar link..."));
    connect(BtnProbarLinkOrvaneWeb, &PaintedImageButton::clicked, this, &TDlgConfigurar::BtnProbarLinkOrvaneWebClick);
    BtnVrLogoOrvaneWeb = addButton(page, QStringLiteral("BtnVrLogoOrvaneWeb"), QStringLiteral("Logo OrvaneWeb"));
    BtnVrLogoOrvaneWeb->IconName = QStringLiteral("Logotipo");
    connect(BtnVrLogoOrvaneWeb, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoOrvaneWeb); });
    QLabel* texto = SpanishLabel(page, "LblTextoOrvaneWeb", "Texto Cabecera");
    QLabel* link = SpanishLabel(page, "LblLinkOrvaneWeb", "Enlace en el Logotipo");
    form->addRow(texto, TxtTextoOrvaneWeb);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(TxtLinkOrvaneWeb, 1);
    linkRow->addWidget(BtnProbarLinkOrvaneWeb);
    form->addRow(link, linkRow);
    form->addRow(addCheck(page, QStringLiteral("BtnChkIncluirElPasswordEnLosLinks")));
    form->addRow(BtnVrLogoOrvaneWeb);
}

void TDlgConfigurar::buildMensajes(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    auto* note = new QLabel(page);
    note->setObjectName(QStringLiteral("Label16"));
    note->setWordWrap(true);
    column->addWidget(note);
    for (const MessageInfo& m : MessageTexts) {
        const QString name = QString::fromUtf8(m.name);
        auto* label = new QLabel(page);
        label->setObjectName(QStringLiteral("Lbl") + name);
        QLineEdit* edit = addEdit(page, name);
        PaintedImageButton* revert = addButton(page, QString::fromUtf8(m.revert), QStringLiteral("Revertir al texto original"));
        revert->setFixedWidth(28); // icon only
        revert->SetHint(QStringLiteral("|Revertir al texto original"));
        revert->IconName = QStringLiteral("undo");
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { TxtTextoWhatsAppChange(edit); });
        connect(revert, &PaintedImageButton::clicked, this, [this, revert] { BtnVrRevertirTexto(revert); });
        Mensajes[name] = edit;
        BtnVrRevertir[name] = revert;
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(revert);
        column->addWidget(label);
        column->addLayout(row);
    }
    column->addStretch(1);
}

void TDlgConfigurar::buildProxy(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    CbxProxyEnabled = new QCheckBox(page);
    CbxProxyEnabled->setObjectName(QStringLiteral("CbxProxyEnabled"));
    connect(CbxProxyEnabled, &QCheckBox::clicked, this, &TDlgConfigurar::CbxProxyEnabledClick);
    TxtProxyHost = addEdit(page, QStringLiteral("TxtProxyHost"));
    TxtProxyPort = addEdit(page, QStringLiteral("TxtProxyPort"));
    TxtProxyPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), TxtProxyPort));
    CbxProxyRequireAuthentication = new QCheckBox(page);
    CbxProxyRequireAuthentication->setObjectName(QStringLiteral("CbxProxyRequireAuthentication"));
    connect(CbxProxyRequireAuthentication, &QCheckBox::clicked, this, &TDlgConfigurar::CbxProxyRequireAuthenticationClick);
    TxtProxyUser = addEdit(page, QStringLiteral("TxtProxyUser"));
    TxtProxyPassword = addEdit(page, QStringLiteral("TxtProxyPassword"));
    TxtProxyPassword->setEchoMode(QLineEdit::Password);
    BtnVrVerPasswordProxy = addButton(page, QStringLiteral("BtnVrVerPasswordProxy"), QStringLiteral("Ver"));
    BtnVrVerPasswordProxy->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordProxy->setMinimumWidth(60);
    BtnVrVerPasswordProxy->installEventFilter(this);
    auto label = [page](const char* name, const char* text) { return SpanishLabel(page, name, text); };
    form->addRow(CbxProxyEnabled);
    form->addRow(label("LblProxyHost", "Host"), TxtProxyHost);
    form->addRow(label("LblProxyPort", "Port"), TxtProxyPort);
    form->addRow(CbxProxyRequireAuthentication);
    form->addRow(label("LblProxyUser", "Usuario"), TxtProxyUser);
    auto* password = new QHBoxLayout;
    password->addWidget(TxtProxyPassword, 1);
    password->addWidget(BtnVrVerPasswordProxy);
    form->addRow(label("LblProxyPassword", "Password"), password);
}

// ---- Texts ----

void TDlgConfigurar::traducir()
{
    setWindowTitle(tra(QStringLiteral("Configurar")));
    BtnOK->SetHint(tra(QStringLiteral("Cerrar")));
    BtnOK->IconName = QStringLiteral("Salir");
    auto setCheck = [this](const CheckInfo& c) {
        PaintedImageButton* check = Checks.at(QString::fromUtf8(c.name));
        const QString text = c.message ? str(c.message, QString::fromUtf8(c.spanish)) : tra(QString::fromUtf8(c.spanish));
        check->SetHint(FirstSentence(text) + u'|' + text);
        check->setToolTip(text);
    };
    for (const CheckInfo& c : AjustesChecks)
        setCheck(c);
    for (const CheckInfo& c : VelmoraChecks)
        setCheck(c);
    for (const CheckInfo& c : OtherChecks)
        setCheck(c);
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        if (!group->property("spanish").isValid())
            group->setProperty("spanish", group->title());
        group->setTitle(tra(group->property("spanish").toString()));
    }
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("spanish").isValid())
            label->setText(tra(label->property("spanish").toString()));
    for (PaintedImageButton* button : findChildren<PaintedImageButton*>())
        if (button->property("spanish").isValid() && !button->objectName().startsWith(QLatin1String("BtnVrRevertir"))) {
            button->SetHint(tra(button->property("spanish").toString()));
            if (!ValueButtons.count(button->objectName()))
                BtnVrAutoSize(button);
        }
    BtnVrAutoSize(BtnOK);
    for (auto& [name, revert] : BtnVrRevertir)
        revert->SetHint(QStringLiteral("|") + tra(QStringLiteral("Revertir al texto original")));
    for (const MessageInfo& m : MessageTexts)
        findChild<QLabel*>(QStringLiteral("Lbl") + QString::fromUtf8(m.name))
            ->setText(str(m.label, QString::fromUtf8(m.spanishLabel)));
    findChild<QLabel*>(QStringLiteral("Label16"))
        ->setText(str(543, QStringLiteral("Atención:  Los textos \"< 13 >\", \"%1\" y \"%2\" no deben modificarse ya que "
                                          "serán sustituidos por el texto correspondiente de forma automática.")));
    TxtLinkAgendaWeb->setText(str(520, QStringLiteral("Clique aqui para acceder a su agenda en la web")));
    LbAyudaQrAgendaWeb->setText(str(
        521, QStringLiteral("Utilice este link o este QR para aceder a la agenda de citas (AgendaWeb) desde un navegador, "
                            "tableta o teléfono móvil. Necesitará haber creado previamente un usuario con la autorización "
                            "para acceder a la agenda web activada y haber sincronizado los datos.")));
    findChild<QLabel*>(QStringLiteral("LblDistribuidor"))->setText(tra(QStringLiteral("Distribuido por")) + QStringLiteral(": -"));
    findChild<QLabel*>(QStringLiteral("LblNombreDelImpuesto"))
        ->setText(tra(QStringLiteral("Nombre del Impuesto")) + QStringLiteral(" . . . . . . . . . . . . . . . . . . ."));
    findChild<QLabel*>(QStringLiteral("LblNombreDelImpuesto2"))
        ->setText(tra(QStringLiteral("Nombre del Impuesto")) + QStringLiteral(" 2 . . . . . . . . . . . . . . . . . . ."));
    DbgMonedas->setHorizontalHeaderLabels({tra(QStringLiteral("Nombre")), tra(QStringLiteral("Formato")), tra(QStringLiteral("Cambio"))});
    CbxProxyEnabled->setText(tra(QStringLiteral("Usar Proxy para conectarse a Internet")));
    CbxProxyRequireAuthentication->setText(tra(QStringLiteral("Requiere Autentificación")));
    for (int i = 0; i < BtnMenu.size(); ++i)
        BtnMenu[i]->SetHint(tra(m_pageCaptions[i]));
    for (auto& [name, button] : ValueButtons)
        BtnValorClick(button, false);
    UltimoIdiomaEnEsteForm = m_context.dictionary().Idioma;
}

void TDlgConfigurar::TraducirSiCambioIdioma()
{
    traducir();
}

// ---- Model and controls ----

void TDlgConfigurar::modelToControls(const TSettings& model)
{
    TSettings s = model;
    auto load = [&](const CheckInfo* begin, const CheckInfo* end) {
        for (const CheckInfo* c = begin; c != end; ++c)
            SetBtnChk(*Checks.at(QString::fromUtf8(c->name)), c->field(s));
    };
    load(std::begin(AjustesChecks), std::end(AjustesChecks));
    load(std::begin(VelmoraChecks), std::end(VelmoraChecks));
    load(std::begin(OtherChecks), std::end(OtherChecks));
    for (auto& [name, button] : ValueButtons) {
        m_values[name] = ValueField(s, name);
        BtnValorClick(button, false);
    }
    for (const MessageInfo& m : MessageTexts) {
        QLineEdit* edit = Mensajes.at(QString::fromUtf8(m.name));
        edit->setText(s.Mensajes.*m.field);
        TxtTextoWhatsAppChange(edit);
    }
    TxtEmailHost->setText(s.Email.TxtEmailHost);
    TxtEmailPort->setText(s.Email.TxtEmailPort);
    TxtEmailUser->setText(s.Email.TxtEmailUser);
    TxtEmailPassword->setText(s.Email.TxtEmailPassword);
    // A stored password that cannot be deciphered stays until a new one is typed.
    const QString unreadable = tra(QStringLiteral("Password guardado ilegible: escriba uno nuevo"));
    TxtEmailPassword->setPlaceholderText(m_store.EmailPasswordUnreadable() ? unreadable : QString());
    TxtEmailRemitente->setText(s.Email.TxtEmailRemitente);
    TxtEmailConCopia->setText(s.Email.TxtEmailConCopia);
    TxtFinalDeTexto->setPlainText(s.Email.TxtFinalDeTexto);
    txtCabeceraFactura->setPlainText(s.Factura.txtCabeceraFactura);
    txtPieFactura->setPlainText(s.Factura.txtPieFactura);
    TxtNombreDelImpuesto->setText(s.Factura.TxtNombreDelImpuesto);
    TxtNombreDelImpuesto2->setText(s.Factura.TxtNombreDelImpuesto2);
    {
        const QSignalBlocker block(DbgMonedas);
        DbgMonedas->setRowCount(0);
        DbgMonedas->setRowCount(int(s.Factura.CdsMonedas.size()) + 1);
        for (int row = 0; row < int(s.Factura.CdsMonedas.size()); ++row) {
            const TMoneda& m = s.Factura.CdsMonedas[size_t(row)];
            DbgMonedas->setItem(row, 0, new QTableWidgetItem(m.Nombre));
            auto* formato = new QTableWidgetItem(m.Formato);
            formato->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DbgMonedas->setItem(row, 1, formato);
            auto* cambio = new QTableWidgetItem(m.Cambio);
            cambio->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DbgMonedas->setItem(row, 2, cambio);
        }
    }
    BtnChkMonedasAlternativasClick();
    TxtTextoOrvaneWeb->setText(s.OrvaneWeb.TxtTextoOrvaneWeb);
    TxtLinkOrvaneWeb->setText(s.OrvaneWeb.TxtLinkOrvaneWeb);
    CbxProxyEnabled->setChecked(s.Proxy.CbxProxyEnabled);
    CbxProxyRequireAuthentication->setChecked(s.Proxy.CbxProxyRequireAuthentication);
    TxtProxyHost->setText(s.Proxy.TxtProxyHost);
    TxtProxyPort->setText(s.Proxy.TxtProxyPort);
    TxtProxyUser->setText(s.Proxy.TxtProxyUser);
    TxtProxyPassword->setText(s.Proxy.TxtProxyPassword);
    TxtProxyPassword->setPlaceholderText(m_store.ProxyPasswordUnreadable() ? unreadable : QString());
    CbxProxyEnabledClick();
    txtDirPlantillas->setText(tra(QStringLiteral("Directorio de Plantillas")) + QStringLiteral(": ")
                              + QDir::toNativeSeparators(QDir(ExeFolder()).filePath(QStringLiteral("Recursos/Plantillas/"))));
}

void TDlgConfigurar::controlsToModel(TSettings& s)
{
    auto save = [&](const CheckInfo* begin, const CheckInfo* end) {
        for (const CheckInfo* c = begin; c != end; ++c)
            c->field(s) = BtnChkIsOn(*Checks.at(QString::fromUtf8(c->name)));
    };
    save(std::begin(AjustesChecks), std::end(AjustesChecks));
    save(std::begin(VelmoraChecks), std::end(VelmoraChecks));
    save(std::begin(OtherChecks), std::end(OtherChecks));
    for (auto& [name, value] : m_values)
        ValueField(s, name) = value;
    for (const MessageInfo& m : MessageTexts)
        s.Mensajes.*m.field = Mensajes.at(QString::fromUtf8(m.name))->text();
    s.Email.TxtEmailHost = TxtEmailHost->text();
    s.Email.TxtEmailPort = TxtEmailPort->text();
    s.Email.TxtEmailUser = TxtEmailUser->text();
    s.Email.TxtEmailPassword = TxtEmailPassword->text();
    s.Email.TxtEmailRemitente = TxtEmailRemitente->text();
    s.Email.TxtEmailConCopia = TxtEmailConCopia->text();
    s.Email.TxtFinalDeTexto = TxtFinalDeTexto->toPlainText();
    s.Factura.txtCabeceraFactura = txtCabeceraFactura->toPlainText();
    s.Factura.txtPieFactura = txtPieFactura->toPlainText();
    s.Factura.TxtNombreDelImpuesto = TxtNombreDelImpuesto->text();
    s.Factura.TxtNombreDelImpuesto2 = TxtNombreDelImpuesto2->text();
    // A pending edit of the grid is posted first; the rows end at the first empty name.
    DbgMonedas->setCurrentIndex(QModelIndex());
    s.Factura.CdsMonedas.clear();
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = DbgMonedas->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    for (int row = 0; row < DbgMonedas->rowCount() && !cell(row, 0).isEmpty(); ++row)
        s.Factura.CdsMonedas.push_back({cell(row, 0).left(9), cell(row, 1).left(19), cell(row, 2).left(9)});
    s.OrvaneWeb.TxtTextoOrvaneWeb = TxtTextoOrvaneWeb->text();
    s.OrvaneWeb.TxtLinkOrvaneWeb = TxtLinkOrvaneWeb->text();
    s.Proxy.CbxProxyEnabled = CbxProxyEnabled->isChecked();
    s.Proxy.CbxProxyRequireAuthentication = CbxProxyRequireAuthentication->isChecked();
    s.Proxy.TxtProxyHost = TxtProxyHost->text();
    s.Proxy.TxtProxyPort = TxtProxyPort->text();
    s.Proxy.TxtProxyUser = TxtProxyUser->text();
    s.Proxy.TxtProxyPassword = TxtProxyPassword->text();
}

void TDlgConfigurar::Cargar()
{
    m_store.Cargar();
    modelToControls(m_store.Live());
}

void TDlgConfigurar::Grabar()
{
    controlsToModel(m_store.Live());
    m_store.Grabar();
}

int TDlgConfigurar::GetCriterioObesidad() const
{
    if (BtnChkIsOn(*BtnChkCriterioWHO_OMS))
        return coWHO_OMS;
    if (BtnChkIsOn(*BtnChkCriterioSEEDO2000))
        return coSEEDO2000;
    return coNIH;
}

void TDlgConfigurar::BtnOKClick()
{
    Grabar();
    TPatronDlg2::BtnOKClick();
}

void TDlgConfigurar::BtnCancelarClick()
{
    TPatronDlg2::BtnCancelarClick();
    Cargar();
}

// ---- Pages ----

void TDlgConfigurar::MostrarPagina(const QString& caption)
{
    PaginaAMostrar = caption;
    if (caption.isEmpty())
        return;
    int index = -1;
    for (int i = 0; i < m_pageCaptions.size() && index < 0; ++i)
        if (m_pageCaptions[i].compare(caption, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        throw AppError(QStringLiteral("No existe \"%1\"").arg(caption));
    PageControl->setCurrentIndex(index);
    BtnMenuClick(BtnMenu[index]);
}

QString TDlgConfigurar::PaginaActiva() const
{
    return m_pageCaptions.value(PageControl->currentIndex());
}

void TDlgConfigurar::BtnMenuClick(PaintedImageButton* button)
{
    if (!BtnImaEnabled(*button))
        return;
    for (PaintedImageButton* b : BtnMenu)
        if (b->BtnState == PaintedButtonState::Pressed) {
            b->BtnState = PaintedButtonState::Released;
            b->RepaintButton();
        }
    button->BtnState = PaintedButtonState::Pressed;
    button->RepaintButton();
    PageControl->setCurrentIndex(button->objectName().mid(int(qstrlen("BtnMenu"))).toInt());
}

void TDlgConfigurar::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // A window restored from the task bar keeps what the user typed.
    if (event->spontaneous())
        return;
    DlgMenu()->ResetMenu();
    for (int i = 0; i < BtnMenu.size(); ++i) {
        BtnMenu[i]->setVisible(i < PageControl->count());
        BtnMenu[i]->SetHint(tra(m_pageCaptions[i]));
        PageControl->widget(i)->setEnabled(true);
    }
    MostrarPagina(PaginaAMostrar);
    PaginaAMostrar.clear();
    // The web-agenda block.
    LblAgendaWeb->setText(tra(QStringLiteral("Nube")) + QStringLiteral(": ") + m_context.session().Numero());
    const QString link = ObtenerLinkParaAgendaWeb ? ObtenerLinkParaAgendaWeb() : QString();
    TxtLinkAgendaWeb->setToolTip(link);
    PbxQR_Agenda->SetLink(link);
    for (QWidget* w : {static_cast<QWidget*>(LblAgendaWeb), static_cast<QWidget*>(TxtLinkAgendaWeb),
                       static_cast<QWidget*>(PbxQR_Agenda), static_cast<QWidget*>(LbAyudaQrAgendaWeb)})
        w->setVisible(true);
    // What other parts changed in the model since the last showing.
    modelToControls(m_store.Live());
    m_init->start();
}

void TDlgConfigurar::InitTimer()
{
    m_init->stop();
    const TSES& ses = m_context.session();
    const bool admin = ses.TienePrivilegios(QStringLiteral("A"));
    for (const QString& name : AdministratorControls()) {
        QWidget* control = findChild<QWidget*>(name);
        if (auto* painted = qobject_cast<PaintedImageButton*>(control))
            SetBtnImaEnabled(*painted, admin);
        else if (control)
            control->setEnabled(admin);
    }
    SetBtnImaEnabled(*BtnConsultas, admin && ses.GetNumConsultas() > 1);
    TxtEmailPassword->setEchoMode(QLineEdit::Password);
}

// ---- Buttons ----

void TDlgConfigurar::BtnValorClick(PaintedImageButton* button, bool fromClick)
{
    const QString name = button->objectName();
    const ValueButtonInfo& info = ValueInfo(name);
    if (fromClick) {
        if (!BtnImaEnabled(*button))
            return;
        const int item = ElegirDeMenu ? ElegirDeMenu(QString::fromUtf8(info.items), nullptr) : 0;
        if (const int value = ValueOfItem(info.items, item); item > 0 && (value > 0 || name == u"BtnRedondeoMinutos"))
            m_values[name] = name == u"BtnNumeroDeSemanas" ? item : value;
    }
    button->SetHint(ValueButtonHint(tra(QString::fromUtf8(info.caption)), m_values[name],
                                    *info.unit ? tra(QString::fromUtf8(info.unit)) : QString()));
    button->RepaintButton();
}

void TDlgConfigurar::BtnChkCriterioClick(PaintedImageButton* clicked)
{
    // Exactly one criterion is on: clicking the one that is on leaves it on.
    for (PaintedImageButton* c : {BtnChkCriterioWHO_OMS, BtnChkCriterioSEEDO2000, BtnChkCriterioNIH})
        if (BtnChkIsOn(*c) != (c == clicked))
            SetBtnChk(*c, c == clicked);
}

void TDlgConfigurar::BtnChkExclusivoClick(PaintedImageButton* clicked)
{
    if (!BtnChkIsOn(*clicked))
        return;
    SetBtnChk(*(clicked == BtnChkModoAbreviado ? BtnChkSoloNutrientes : BtnChkModoAbreviado), false);
}

void TDlgConfigurar::BtnChkMonedasAlternativasClick()
{
    const bool on = BtnChkIsOn(*BtnChkMonedasAlternativas);
    DbgMonedas->setEnabled(on);
    DbgMonedas->setVisible(on);
}

void TDlgConfigurar::TxtTextoWhatsAppChange(QLineEdit* text)
{
    const QString name = text->objectName();
    SetBtnImaEnabled(*BtnVrRevertir.at(name), text->text() != m_defaultTexts[name]);
}

void TDlgConfigurar::BtnVrRevertirTexto(QWidget* sender)
{
    for (auto& [name, revert] : BtnVrRevertir) {
        if (revert != sender)
            continue;
        if (!BtnImaEnabled(*revert))
            return;
        const int choice = ElegirDeMenu ? ElegirDeMenu(tra(QStringLiteral("Revertir al texto original")), revert) : 0;
        if (choice == 1) {
            QLineEdit* edit = Mensajes.at(name);
            edit->setText(m_defaultTexts[name]);
            edit->setFocus();
        }
        return;
    }
    throw AppError(QStringLiteral("E2245UDC: Internal Error"));
}

void TDlgConfigurar::CbxProxyEnabledClick()
{
    const bool on = CbxProxyEnabled->isChecked();
    TxtProxyHost->setEnabled(on);
    TxtProxyPort->setEnabled(on);
    SetBtnImaEnabled(*BtnVrVerPasswordProxy, on);
    CbxProxyRequireAuthentication->setEnabled(on);
    CbxProxyRequireAuthenticationClick();
}

void TDlgConfigurar::CbxProxyRequireAuthenticationClick()
{
    const bool on = CbxProxyEnabled->isChecked() && CbxProxyRequireAuthentication->isChecked();
    TxtProxyUser->setEnabled(on);
    TxtProxyPassword->setEnabled(on);
}

void TDlgConfigurar::BtnVrLogoClick(PaintedImageButton* button)
{
    if (!BtnImaEnabled(*button))
        return;
    const QString file = button == BtnVrLogoEmail ? QStringLiteral("LogoEmail.JPG")
                       : button == BtnVrLogoFactura ? QStringLiteral("LogoFactura.JPG")
                                                    : QStringLiteral("LogoOrvaneWeb.JPG");
    const QString target = LogoFilePath(ExeFolder(), file);
    if (MenuSelectImagenFile && MenuSelectImagenFile(ShortHint(button->Hint()), target) && QFileInfo::exists(target))
        m_context.facade().RegistrarFicheroParaSincro(target);
}

void TDlgConfigurar::TxtLinkAgendaWebClick()
{
    const QString link = PbxQR_Agenda->Link();
    const TSES& ses = m_context.session();
    if (ses.TienePrivilegios(QStringLiteral("W"))) {
        AbrirConShell(link);
        return;
    }
    QStringList names;
    RecordFacade& facade = m_context.facade();
    const QString ids = facade.GetList(11, 0, QString(), QString(), QString());
    for (int i = 1; i <= PipeCount(ids); ++i) {
        const QString reg = facade.GetReg(PipeItem(ids, i));
        if (GetRegStr(reg, QStringLiteral("Privilegios")).contains(u'W', Qt::CaseInsensitive))
            names.append(GetRegStr(reg, QStringLiteral("Nombre")));
    }
    const QString advice = QStringLiteral(
        "Acceda a CONFIGURACION > PROGRAMA > USUARIOS para dar de alta o modificar un usuario con los permisos de acceso a "
        "la Agenda Web, recuerde sincronizar datos posteriormente. (Requiere usar el usuario \"MasterKey\" o un usuario "
        "administrador para realizar dicha operación)");
    if (names.isEmpty()) {
        CallMessageDlgChoice(tra(QStringLiteral("Aviso")),
                             str(461, QStringLiteral("Parece que no existe ningún usuario con permisos de acceso a la "
                                                     "agenda web.\r\n\r\n") + advice),
                             tra(QStringLiteral("Cerrar")), 1, false);
        return;
    }
    QString text = str(462, QStringLiteral("El usuario actual %s no tiene permisos de acceso a la agenda web.\r\n\r\n"
                                           "Los usuarios autorizados son: %s\r\n\r\n") + advice);
    text.replace(text.indexOf(QStringLiteral("%s")), 2, ses.NombreUsuario.toUpper());
    const qsizetype second = text.indexOf(QStringLiteral("%s"));
    if (second >= 0)
        text.replace(second, 2, names.join(QStringLiteral(", ")).toUpper());
    const int answer = CallMessageDlgChoice(tra(QStringLiteral("Aviso")), text,
                                            tra(QStringLiteral("Cerrar")) + u'|' + tra(QStringLiteral("Continuar")), 1, false);
    if (answer != 1)
        AbrirConShell(link);
}

void TDlgConfigurar::BtnProbarLinkOrvaneWebClick()
{
    const QString link = TxtLinkOrvaneWeb->text().trimmed();
    if (!IsWebLink(link)) {
        CallMessageDlgChoice(tra(QStringLiteral("Aviso")),
                             tra(QStringLiteral("El enlace debe ser una dirección web que empiece por http:// o https://")),
                             tra(QStringLiteral("Cerrar")), 1, false);
        return;
    }
    AbrirConShell(link);
}

void TDlgConfigurar::TxtDirPlantillasClick()
{
    const QString folder = QDir(ExeFolder()).filePath(QStringLiteral("Recursos/Plantillas"));
    QDir().mkpath(folder);
    AbrirConShell(folder);
}

void TDlgConfigurar::BtnVentanaClick(PaintedImageButton* button)
{
    if (!BtnImaEnabled(*button))
        return;
    if (AbrirVentana)
        AbrirVentana(button->objectName(), button);
}

bool TDlgConfigurar::eventFilter(QObject* watched, QEvent* event)
{
    // Eye buttons show the password while held down.
    if (watched == BtnVrVerPasswordEmail || watched == BtnVrVerPasswordProxy) {
        auto* button = static_cast<PaintedImageButton*>(watched);
        QLineEdit* field = watched == BtnVrVerPasswordEmail ? TxtEmailPassword : TxtProxyPassword;
        if (event->type() == QEvent::MouseButtonPress && BtnImaEnabled(*button))
            field->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease)
            field->setEchoMode(QLineEdit::Password);
    } else if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave)
               && (watched == TxtLinkAgendaWeb || watched == txtDirPlantillas)) {
        // Clickable labels are underlined while the mouse is over them.
        auto* label = static_cast<QLabel*>(watched);
        QFont f = label->font();
        f.setUnderline(event->type() == QEvent::Enter);
        label->setFont(f);
    } else if (event->type() == QEvent::MouseButtonRelease && (watched == TxtLinkAgendaWeb || watched == txtDirPlantillas)) {
        if (watched == TxtLinkAgendaWeb)
            TxtLinkAgendaWebClick();
        else
            TxtDirPlantillasClick();
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
