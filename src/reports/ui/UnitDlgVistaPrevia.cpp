/*
 * Shows a report in a modal window with zoom, page, language and output controls. Preview keeps
 * the build callback while the window is open, so that a language change can build the report
 * again. showEvent reads the view settings from the application INI, and hideEvent writes them
 * back and restores the language found at the show. Toolbar clicks, wheel moves and language
 * changes end in PvwPageChanged, which brings the labels and the thumbnail pane in line with the
 * view.
 */
#include "reports/ui/UnitDlgVistaPrevia.h"

#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/ui/ReportPreview.h"
#include "shell/ShellContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Stripped from the names that languages() returns, so loadLanguage receives a dictionary name
// without it.
const QString kDictionaryExtension = QStringLiteral(".Traslate_Q11");
constexpr int kOutputWaitMs = 100;
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 400;

// Keeps the window responsive for a moment, as the pressed look of a button needs.
void waitProcessingEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The time is a minimum: a slow handler run by processEvents lengthens the wait.
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

TDlgVistaPrevia::TDlgVistaPrevia(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgVistaPrevia"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(900, 700);

    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(3);
    column->addLayout(toolbar);

    BtnMiniaturas = toolButton(QStringLiteral("BtnMiniaturas"), QStringLiteral("..."), true);
    BtnZoom = toolButton(QStringLiteral("BtnZoom"), QStringLiteral("1:1"), true);
    BtnAncho = toolButton(QStringLiteral("BtnAncho"), QStringLiteral("Ancho"), true);
    BtnPagina = toolButton(QStringLiteral("BtnPagina"), QStringLiteral("Página"), true);
    BtnMulti = toolButton(QStringLiteral("BtnMulti"), QStringLiteral("Multi"), true);
    // An explicit hide outlasts both the toolbar insertion and the show of the window, while the
    // button stays in the mode group and connected.
    BtnMulti->hide();
    // The group is exclusive by default, so checking one mode releases the others. BtnMiniaturas
    // stays out because it toggles independently of the zoom mode.
    auto* modes = new QButtonGroup(this);
    for (QToolButton* button : {BtnZoom, BtnAncho, BtnPagina, BtnMulti})
        modes->addButton(button);
    BtnMas = toolButton(QStringLiteral("BtnMas"), QStringLiteral("+"), false);
    LblZoom = new QLabel(Client);
    LblZoom->setObjectName(QStringLiteral("LblZoom"));
    LblZoom->setMinimumWidth(44);
    LblZoom->setAlignment(Qt::AlignCenter);
    BtnMenos = toolButton(QStringLiteral("BtnMenos"), QStringLiteral("-"), false);
    BtnInicio = toolButton(QStringLiteral("BtnInicio"), QStringLiteral("<<"), false);
    BtnAnterior = toolButton(QStringLiteral("BtnAnterior"), QStringLiteral("<"), false);
    LblPage = new QLabel(Client);
    LblPage->setObjectName(QStringLiteral("LblPage"));
    LblPage->setMinimumWidth(54);
    LblPage->setAlignment(Qt::AlignCenter);
    BtnSiguiente = toolButton(QStringLiteral("BtnSiguiente"), QStringLiteral(">"), false);
    BtnFinal = toolButton(QStringLiteral("BtnFinal"), QStringLiteral(">>"), false);
    LblIdioma = new QLabel(QStringLiteral("Idioma"), Client);
    LblIdioma->setObjectName(QStringLiteral("LblIdioma"));
    CbxIdioma = new QComboBox(Client);
    CbxIdioma->setObjectName(QStringLiteral("CbxIdioma"));
    CbxIdioma->setMinimumWidth(140);
    for (QWidget* item : std::initializer_list<QWidget*>{BtnMiniaturas, BtnZoom, BtnAncho, BtnPagina, BtnMulti, BtnMas,
                                                         LblZoom, BtnMenos, BtnInicio, BtnAnterior, LblPage,
                                                         BtnSiguiente, BtnFinal, LblIdioma, CbxIdioma})
        toolbar->addWidget(item);
    toolbar->addStretch(1);

    Pvw = new report::ReportPreview(Client);
    Pvw->setObjectName(QStringLiteral("Pvw"));
    Pvw->setOutlineVisible(true);
    Pvw->setThumbnailsVisible(false);
    column->addWidget(Pvw, 1);

    auto outputButton = [this](const QString& name, const QString& hint, const QString& icon) {
        auto* button = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
        button->setObjectName(name);
        button->SetHint(hint);
        button->IconName = icon;
        button->setFixedSize(102, 33);
        // Each button goes in at the front, so the creation order is reversed on screen: Email,
        // PDF, Impresora are created and Impresora, PDF, Email appear.
        BottomLayout()->insertWidget(0, button);
        return button;
    };
    BtnEmail = outputButton(QStringLiteral("BtnEmail"), QStringLiteral("Email"), QStringLiteral("Email"));
    BtnPDF = outputButton(QStringLiteral("BtnPDF"), QStringLiteral("PDF"), QStringLiteral("PDF"));
    BtnAImpresora = outputButton(QStringLiteral("BtnAImpresora"), QStringLiteral("Impresora"), QStringLiteral("Impresora"));
    BtnOK->hide();
    BtnCancelar->SetHint(QStringLiteral("Cerrar"));

    for (QToolButton* button : {BtnZoom, BtnAncho, BtnPagina, BtnMulti, BtnMiniaturas})
        connect(button, &QToolButton::clicked, this, [this, button] { BtnZoomClick(button); });
    for (QToolButton* button : {BtnMas, BtnMenos, BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal})
        connect(button, &QToolButton::clicked, this, [this, button] { BtnMasClick(button); });
    connect(Pvw, &report::ReportPreview::pageChanged, this, [this] { PvwPageChanged(); });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex(0) calls
    // here and in showEvent don't reload a language or rebuild the report.
    connect(CbxIdioma, &QComboBox::activated, this, [this] { CbxIdiomaChange(); });
    connect(BtnAImpresora, &PaintedImageButton::clicked, this, [this] { OutputClick(Output::Printer, BtnAImpresora); });
    connect(BtnPDF, &PaintedImageButton::clicked, this, [this] { OutputClick(Output::Pdf, BtnPDF); });
    connect(BtnEmail, &PaintedImageButton::clicked, this, [this] { OutputClick(Output::Email, BtnEmail); });

    // The language list is filled once: the current language first, then one item per dictionary file.
    LastTop = 0;
    CbxIdioma->addItem(QStringLiteral("<") + Tra(QStringLiteral("idioma")) + QStringLiteral(" ")
                       + Tra(QStringLiteral("actual")) + QStringLiteral(">"));
    // The entry at index 0 shifts these by one: combo index n stands for languages()[n - 1], which
    // CbxIdiomaChange relies on.
    CbxIdioma->addItems(languages());
    CbxIdioma->setCurrentIndex(0);
    FormCreate();
}

TDlgVistaPrevia::~TDlgVistaPrevia() = default;

QToolButton* TDlgVistaPrevia::toolButton(const QString& name, const QString& caption, bool checkable)
{
    auto* button = new QToolButton(Client);
    button->setObjectName(name);
    button->setText(caption);
    button->setCheckable(checkable);
    button->setMinimumWidth(28);
    return button;
}

QStringList TDlgVistaPrevia::languages() const
{
    QStringList names;
    for (QString name : m_context.dictionary().ListaIdiomas().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The extension is matched without regard to case, and a name that lacks it is kept whole.
        if (name.endsWith(kDictionaryExtension, Qt::CaseInsensitive))
            name.chop(kDictionaryExtension.size());
        names << name;
    }
    return names;
}

int TDlgVistaPrevia::Preview(std::function<report::PreparedReport()> build)
{
    m_build = std::move(build);
    VistaPreviaVM = false;
    // The report is set before exec because showEvent applies the saved zoom and reads the page
    // count. Without a build function an empty report is shown.
    Pvw->setReport(m_build ? m_build() : report::PreparedReport());
    const int result = exec();
    // Cleared only after exec returns, when hideEvent has already read the zoom and thumbnail
    // width from the view. Dropping the callback then releases whatever it captured.
    Pvw->clear();
    m_build = nullptr;
    return result;
}

void TDlgVistaPrevia::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, for instance when a minimised window is
    // restored. They must not replace the remembered language or reset the view.
    if (!event->spontaneous()) {
        IdiomaEnElShow = m_context.dictionary().Idioma;
        CbxIdioma->setCurrentIndex(0);
        // With only the current-language entry there is nothing to choose.
        CbxIdioma->setEnabled(CbxIdioma->count() > 1);
        setMinimumSize(kMinWidth, kMinHeight);
    }
    TPatronDlg2::showEvent(event);
    if (event->spontaneous())
        return;
    const report::PreviewSettings settings = report::PreviewSettings::read(m_context.appIni(), SettingsSection());
    Pvw->setThumbnailWidth(settings.thumbnailWidth);
    // setChecked doesn't emit clicked, so the pane itself follows only in the PvwPageChanged call
    // below.
    BtnMiniaturas->setChecked(settings.thumbnails);
    Pvw->setZoom(settings.zoom);
    setWindowTitle(Tra(QStringLiteral("Vista Previa")));
    PvwPageChanged();
    // Placing the window at the show gives up a maximised state set before.
    if (PantallaCompleta)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Each text is translated from its fixed key and not from what the control shows, so this can be
// repeated after every language switch, as hideEvent and CbxIdiomaChange do.
void TDlgVistaPrevia::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cerrar"));
    TraHintsAndAutoSize(BtnAImpresora, QStringLiteral("Impresora"));
    BtnAncho->setText(Tra(QStringLiteral("Ancho")));
    BtnPagina->setText(Tra(QStringLiteral("Página")));
    BtnMulti->setText(Tra(QStringLiteral("Multi")));
    LblIdioma->setText(Tra(QStringLiteral("Idioma")));
}

void TDlgVistaPrevia::hideEvent(QHideEvent* event)
{
    // Minimising also hides the window, but spontaneously; settings and language are then left
    // alone because the preview is still open.
    if (!event->spontaneous()) {
        report::PreviewSettings settings;
        settings.zoom = Pvw->zoom();
        settings.thumbnails = BtnMiniaturas->isChecked();
        settings.thumbnailWidth = Pvw->thumbnailWidth();
        settings.write(m_context.appIni(), SettingsSection());
        // A language chosen in the preview lasts only while it is open.
        if (m_context.dictionary().Idioma != IdiomaEnElShow && !IdiomaEnElShow.isEmpty()) {
            // loadLanguage also writes the name to the INI, so this puts back the stored language
            // together with the loaded one.
            loadLanguage(IdiomaEnElShow);
            TraducirSiCambioIdioma();
            UltimoIdiomaEnEsteForm = m_context.dictionary().Idioma;
        }
    }
    TPatronDlg2::hideEvent(event);
}

void TDlgVistaPrevia::BtnZoomClick(QToolButton* sender)
{
    if (sender == BtnZoom)
        Pvw->setZoom(1);
    else if (sender == BtnAncho)
        Pvw->setZoomMode(report::ZoomMode::PageWidth);
    else if (sender == BtnPagina)
        Pvw->setZoomMode(report::ZoomMode::WholePage);
    else if (sender == BtnMulti)
        Pvw->setZoomMode(report::ZoomMode::ManyPages);
    // The click has already toggled BtnMiniaturas, and PvwPageChanged reads its state; checking it
    // here would make the pane impossible to hide. A mode button is checked even if BtnMasClick
    // had released it.
    if (sender != BtnMiniaturas)
        sender->setChecked(true);
    PvwPageChanged();
}

void TDlgVistaPrevia::BtnMasClick(QToolButton* sender)
{
    if (sender == BtnMas)
        Pvw->zoomIn();
    else if (sender == BtnMenos)
        Pvw->zoomOut();
    else if (sender == BtnInicio)
        Pvw->first();
    else if (sender == BtnAnterior)
        Pvw->prior();
    else if (sender == BtnSiguiente)
        Pvw->next();
    else if (sender == BtnFinal)
        Pvw->last();
    // The four mode buttons are released (their group is exclusive, so lift it for a moment).
    for (QToolButton* button : {BtnZoom, BtnAncho, BtnPagina, BtnMulti}) {
        QButtonGroup* group = button->group();
        if (group)
            group->setExclusive(false);
        // Qt ignores setChecked(false) on the checked button of an exclusive group, so the mode
        // would stay lit without lifting exclusivity. This runs for the page buttons as well as
        // for the zoom ones.
        button->setChecked(false);
        if (group)
            group->setExclusive(true);
    }
    PvwPageChanged();
}

// Called after each change of the view, since zoom changes and the thumbnail toggle have no signal
// connected here. On page 3 of 12 the page label reads "3/12".
void TDlgVistaPrevia::PvwPageChanged()
{
    Pvw->setThumbnailsVisible(BtnMiniaturas->isChecked());
    LblZoom->setText(report::zoomLabel(Pvw->zoom()));
    LblPage->setText(QString::number(Pvw->currentPage()) + QStringLiteral("/") + QString::number(Pvw->pageCount()));
}

bool TDlgVistaPrevia::loadLanguage(const QString& name)
{
    // The INI is written only after a successful load, so a dictionary that fails to load never
    // becomes the stored language.
    if (!m_context.dictionary().LoadFile(name))
        return false;
    m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("Idioma"), name);
    return true;
}

void TDlgVistaPrevia::CbxIdiomaChange()
{
    const int position = CbxIdioma->currentIndex();
    const QStringList names = languages();
    // Position 2 loads names[1]. Position 0 loads nothing, and the upper bound covers a list that
    // has become shorter since the combo was filled; the report is built again in either case.
    if (position >= 1 && position <= names.size())
        loadLanguage(names[position - 1]);
    TraducirSiCambioIdioma();
    UltimoIdiomaEnEsteForm = m_context.dictionary().Idioma;
    // The report again, now in the chosen language, at the same zoom.
    const qreal zoom = Pvw->zoom();
    // Set only while Preview is running, and it repeats the whole build, because the translated
    // texts are part of the prepared report.
    if (m_build)
        Pvw->setReport(m_build());
    Pvw->setZoom(zoom);
    PvwPageChanged();
}

void TDlgVistaPrevia::OutputClick(Output output, PaintedImageButton* sender)
{
    sender->BtnState = PaintedButtonState::Pressed;
    sender->RepaintButton();
    // Lets the pressed look reach the screen before OnOutput, which may keep the thread busy.
    waitProcessingEvents(kOutputWaitMs);
    // The output runs while the preview is still on screen; the window closes after it.
    if (OnOutput)
        OnOutput(output);
    sender->BtnState = PaintedButtonState::AtRest;
    sender->RepaintButton();
    waitProcessingEvents(kOutputWaitMs);
    // Ends the exec in Preview; the hide that follows saves the view settings and restores the
    // language.
    close();
}

bool TDlgVistaPrevia::PreviewMouseWheel(int delta, bool ctrl)
{
    if (ctrl) {
        // A usual wheel step of 120 zooms in and one of -120 zooms out, through the same path as
        // the buttons, so the mode buttons are released too.
        BtnMasClick(delta > 1 ? BtnMas : BtnMenos);
        return true;
    }
    // Starts from where the view is (the toolbar may have moved it) and stays within the pages.
    auto* bar = Pvw->findChild<QScrollArea*>()->verticalScrollBar();
    // With the bar at 300 in a range of 0 to 1000, a delta of 120 gives 180 and -120 gives 420. At
    // 50, a delta of 120 gives -70, which is held at 0.
    LastTop = qBound(bar->minimum(), bar->value() - delta, bar->maximum());
    // LastTop is a scroll bar value; subtracting the top of the first page turns it into an offset
    // from that page. With the page at 8, a LastTop of 180 passes 172.
    Pvw->setPosition(0, LastTop - Pvw->pageRect(0).top());
    PvwPageChanged();
    return true;
}

bool TDlgVistaPrevia::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && Pvw->isAncestorOf(widget)) {
            // The base class goes first and may consume the event; otherwise the wheel is handled
            // here.
            if (TPatronDlg2::eventFilter(watched, event))
                return true;
            auto* wheel = static_cast<QWheelEvent*>(event);
            // PreviewMouseWheel returns true, which stops the event, so the scroll area doesn't
            // scroll a second time by itself.
            return PreviewMouseWheel(wheel->angleDelta().y(), wheel->modifiers() & Qt::ControlModifier);
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}
