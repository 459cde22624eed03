#include "practice/ui/UnitDlgEstadisticas.h"

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "practice/ui/ReportPreview.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString SectionName() { return QStringLiteral("DlgEstadisticas"); }

} // namespace

// ---- chart frame on screen

FrameGraficoWidget::FrameGraficoWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    frame.font = font();
}

void FrameGraficoWidget::paintImage(bool resetZonas, bool resetOffset)
{
    if (width() <= 0 || height() <= 0)
        return;
    const bool glowOnly = !resetZonas && !resetOffset && frame.HoverOnlyGlows() && m_base.size() == size();
    if (!glowOnly) {
        // The chart without the glow, kept for the hover repaints.
        const int hovered = frame.ZonaBajoElRaton;
        if (frame.HoverOnlyGlows())
            frame.ZonaBajoElRaton = -1;
        m_base = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        {
            ImageCanvas canvas(m_base);
            frame.Repintar(canvas, width(), height(), resetZonas, resetOffset);
        }
        if (frame.HoverOnlyGlows() && !resetZonas)
            frame.ZonaBajoElRaton = hovered;
    }
    m_image = m_base;
    if (frame.HoverOnlyGlows()) {
        ImageCanvas canvas(m_image);
        frame.PintaResalte(canvas);
    }
    update();
}

void FrameGraficoWidget::Repintar() { paintImage(true, true); }

QImage FrameGraficoWidget::Capturar(int width, int height, int definicion)
{
    stats::TFrameGrafico copy = frame;
    copy.Definicion = definicion;
    copy.ZonaBajoElRaton = -1;
    QImage image(width * definicion, height * definicion, QImage::Format_ARGB32_Premultiplied);
    ImageCanvas canvas(image);
    copy.Repintar(canvas, image.width(), image.height(), true, true);
    return image;
}

void FrameGraficoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_image.size() != size())
        paintImage(true, true);
    p.drawImage(0, 0, m_image);
}

void FrameGraficoWidget::resizeEvent(QResizeEvent*) { paintImage(true, true); }

void FrameGraficoWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() != Qt::NoButton || e->modifiers() != Qt::NoModifier)
        return;
    if (frame.MouseMove(int(e->position().x()), int(e->position().y())))
        paintImage(false, false);
    const QString hint = frame.ZonaBajoElRatonDentroDelRango()
                             ? QString(frame.Zonas[size_t(frame.ZonaBajoElRaton)].Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             : QString();
    if (hint != toolTip()) {
        setToolTip(hint);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPosition().toPoint(), hint, this, QRect(), 1000000);
    }
}

void FrameGraficoWidget::leaveEvent(QEvent*)
{
    frame.MouseLeave();
    paintImage(false, false);
}

void FrameGraficoWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && onClick)
        onClick(this);
}

void FrameGraficoWidget::mouseDoubleClickEvent(QMouseEvent*) { Repintar(); }

// ---- the window

TDlgEstadisticas::TDlgEstadisticas(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_bio(std::make_unique<TBio>())
{
    setObjectName(SectionName());
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(1121, 579);
    FechaFiltro = Today() - 1;
    setWindowTitle(Tra(QStringLiteral("Estadísticas")) + QStringLiteral("..."));
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    BtnOK->IconName = QStringLiteral("Salir");
    BtnCancelar->hide();

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    TvwEstilos = new QTreeWidget(Client);
    TvwEstilos->setObjectName(QStringLiteral("TvwEstilos"));
    TvwEstilos->header()->hide();
    TvwEstilos->setMinimumWidth(220);
    TvwEstilos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(TvwEstilos, 1);
    CbxPeriodo = new QComboBox(Client);
    CbxPeriodo->setObjectName(QStringLiteral("CbxPeriodo"));
    for (const char* e : {"Todo", "Día", "Semana", "Mes", "Trimestre", "Año"})
        CbxPeriodo->addItem(Tra(QString::fromUtf8(e)));
    auto* periodRow = new QHBoxLayout;
    BtnPeriodoMenos = new QPushButton(QStringLiteral("<<"), Client);
    BtnPeriodoMas = new QPushButton(QStringLiteral(">>"), Client);
    BtnPeriodoMenos->setObjectName(QStringLiteral("BtnPeriodoMenos"));
    BtnPeriodoMas->setObjectName(QStringLiteral("BtnPeriodoMas"));
    periodRow->addWidget(BtnPeriodoMenos);
    periodRow->addWidget(CbxPeriodo, 1);
    periodRow->addWidget(BtnPeriodoMas);
    left->addLayout(periodRow);
    CbxOcultarMonoCitas = new QCheckBox(Tra(QStringLiteral("Ocultar Pacientes sin evolución")), Client);
    CbxOcultarMonoCitas->setObjectName(QStringLiteral("CbxOcultarMonoCitas"));
    CbxOcultarMonoCitas->setChecked(true);
    left->addWidget(CbxOcultarMonoCitas);
    BtnActualizarDatos = new QPushButton(Tra(QStringLiteral("Actualizar")), Client);
    BtnActualizarDatos->setObjectName(QStringLiteral("BtnActualizarDatos"));
    left->addWidget(BtnActualizarDatos);
    BtnInforme = new QPushButton(Tra(QStringLiteral("Informe")), Client);
    BtnInforme->setObjectName(QStringLiteral("BtnInforme"));
    left->addWidget(BtnInforme);
    LblFechaDatos = new QLabel(Client);
    LblFechaDatos->setObjectName(QStringLiteral("LblFechaDatos"));
    left->addWidget(LblFechaDatos);
    row->addLayout(left);
    auto* right = new QVBoxLayout;
    LblPeriodo = new QLabel(Client);
    LblPeriodo->setObjectName(QStringLiteral("LblPeriodo"));
    right->addWidget(LblPeriodo);
    Area = new QWidget(Client);
    Area->setObjectName(QStringLiteral("Area"));
    right->addWidget(Area, 1);
    row->addLayout(right, 1);
    LblStatus = new QLabel(Area);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->hide();

    buildTree();
    connect(TvwEstilos, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        IdEstilo = item->data(0, Qt::UserRole).toInt();
        CbxPeriodo->setEnabled(IdEstilo >= 20);
        CbxPeriodoChange();
    });
    connect(CbxPeriodo, &QComboBox::activated, this, [this] { CbxPeriodoChange(); });
    connect(BtnPeriodoMenos, &QPushButton::clicked, this, [this] { CbxPeriodoChange(-1); });
    connect(BtnPeriodoMas, &QPushButton::clicked, this, [this] { CbxPeriodoChange(1); });
    connect(CbxOcultarMonoCitas, &QCheckBox::clicked, this, [this] { Calcular(); });
    connect(BtnInforme, &QPushButton::clicked, this, [this] { Informe(); });
    connect(BtnActualizarDatos, &QPushButton::clicked, this, [this] {
        CargarDatos(true);
        Calcular();
    });
    setMinimumSize(958, 550);
}

TDlgEstadisticas::~TDlgEstadisticas() = default;

void TDlgEstadisticas::buildTree()
{
    struct Node { const char* text; int estilo; };
    const auto group = [&](const char* name, std::initializer_list<Node> nodes) {
        auto* g = new QTreeWidgetItem(TvwEstilos, QStringList{Tra(QString::fromUtf8(name))});
        g->setData(0, Qt::UserRole, 0);
        for (const Node& n : nodes) {
            auto* item = new QTreeWidgetItem(g, QStringList{Tra(QString::fromUtf8(n.text))});
            item->setData(0, Qt::UserRole, n.estilo);
        }
    };
    group("Gestión", {{"Num. Visitas", 12}, {"Num. Controles", 11}, {"Facturación", 13}, {"Ingresos", 14}});
    group("Diferencias", {{"Peso", 21}, {"% Masa Grasa", 22}, {"% Masa Grasa Hombres", 26}, {"% Masa Grasa Mujeres", 27},
                          {"% Agua Corporal Total", 25}, {"IMC", 23}, {"Masa Muscular Total", 24}});
    group("Grupos", {{"Estado por IMC", 31}, {"Estado por Masa Grasa", 32}, {"Cambio en el Peso (%)", 35},
                     {"Cambio en el Peso (% kg)", 33}, {"Cambio en Masa Grasa", 34}, {"Cambio en Masa Muscular T.", 36}});
    TvwEstilos->expandAll();
}

QString TDlgEstadisticas::nodeGroupText(QTreeWidgetItem* item) const
{
    return item && item->parent() ? item->parent()->text(0) : QString();
}

void TDlgEstadisticas::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    if (!m_restored) {
        m_restored = true;
        ini::IniFile& ini = m_context.appIni();
        const QString s = SectionName();
        resize(ini.ReadInteger(s, QStringLiteral("Width"), 1121), ini.ReadInteger(s, QStringLiteral("Height"), 579));
        CbxPeriodo->setCurrentIndex(qBound(0, ini.ReadInteger(s, QStringLiteral("CbxPeriodo"), 0), 5));
    }
    AsegurateQueNoEsteFuera();
    QTimer::singleShot(10, this, [this] {
        CargarDatos(false);
        SetEstiloId(IsDebugOption() ? 27 : 11);
    });
}

void TDlgEstadisticas::closeEvent(QCloseEvent* event)
{
    ini::IniFile& ini = m_context.appIni();
    const QString s = SectionName();
    ini.WriteInteger(s, QStringLiteral("Left"), x());
    ini.WriteInteger(s, QStringLiteral("Top"), y());
    ini.WriteInteger(s, QStringLiteral("Height"), height());
    ini.WriteInteger(s, QStringLiteral("Width"), width());
    ini.WriteInteger(s, QStringLiteral("CbxPeriodo"), CbxPeriodo->currentIndex());
    NumProceso = 0;
    TPatronDlg2::closeEvent(event);
}

void TDlgEstadisticas::BtnOKClick()
{
    ++NumProceso;
    TPatronDlg2::BtnOKClick();
}

void TDlgEstadisticas::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    QTimer::singleShot(0, this, [this] { ColocarGraficos(); });
}

void TDlgEstadisticas::CargarDatos(bool refresh)
{
    QElapsedTimer shown;
    shown.start();
    const auto progress = [&](int percent) {
        if (shown.elapsed() >= 250) {
            shown.restart();
            LblStatus->setText(QStringLiteral("Processing...\n") + QString::number(percent) + u'%');
            LblStatus->show();
            LblStatus->raise();
            QApplication::processEvents();
        }
        return true;
    };
    clinical::CargarDatos(m_context.data(), clinical::CachePath(m_context.dataRoot()), refresh, Datos, progress);
    m_nombres.clear();
    LblStatus->hide();
    LblFechaDatos->setText(Tra(QStringLiteral("Datos del día")) + u'\n'
                           + Datos.fechaDatos.toString(QStringLiteral("dd/MM/yyyy")));
}

void TDlgEstadisticas::SetEstiloId(int estilo)
{
    for (QTreeWidgetItemIterator it(TvwEstilos); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == estilo && (*it)->parent()) {
            TvwEstilos->setCurrentItem(*it);
            IdEstilo = estilo;
            CbxPeriodo->setEnabled(IdEstilo >= 20);
            CbxPeriodoChange();
            return;
        }
}

void TDlgEstadisticas::CbxPeriodoChange(int step)
{
    const int entry = CbxPeriodo->currentIndex();
    const bool arrows = entry != clinical::Todo && CbxPeriodo->isEnabled();
    BtnPeriodoMenos->setEnabled(arrows);
    BtnPeriodoMas->setEnabled(arrows);
    if (step != 0)
        FechaFiltro = clinical::StepPeriod(entry, FechaFiltro, step);
    Periodo = clinical::PeriodOf(entry, FechaFiltro);
    LblPeriodo->setText(clinical::PeriodText(entry, CbxPeriodo->currentText(), Periodo));
    LblPeriodo->setVisible(arrows);
    Calcular();
}

void TDlgEstadisticas::Calcular()
{
    const int numero = ++NumProceso;
    CbxOcultarMonoCitas->setEnabled((IdEstilo >= 21 && IdEstilo <= 29) || (IdEstilo >= 33 && IdEstilo <= 39));
    const bool family = (IdEstilo >= 11 && IdEstilo <= 19) || (IdEstilo >= 21 && IdEstilo <= 29)
                        || (IdEstilo >= 31 && IdEstilo <= 39);
    if (!family)
        return;
    clinical::Request rq;
    rq.estilo = IdEstilo;
    rq.period = CbxPeriodo->isEnabled() ? Periodo : clinical::PeriodOf(clinical::Todo, 0);
    rq.ocultarMonoCitas = CbxOcultarMonoCitas->isChecked();
    rq.today = Today();
    rq.bio = m_bio.get();
    rq.criterio = m_context.settings().GetCriterioObesidad();
    QElapsedTimer shown;
    shown.start();
    LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + QStringLiteral(" 0%"));
    rq.progress = [&](int percent) {
        if (shown.elapsed() >= 250) {
            shown.restart();
            LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + u' ' + QString::number(percent) + u'%');
            LblStatus->show();
            LblStatus->raise();
            QApplication::processEvents();
        }
        return NumProceso == numero;
    };
    bool stopped = false;
    stats::FrameTable table = clinical::Calcular(Datos, rq, &stopped);
    LblStatus->hide();
    if (stopped || NumProceso != numero)
        return;
    Cds = std::move(table);
    NumProceso = 0;
    ColocarGraficos();
}

FrameGraficoWidget* TDlgEstadisticas::Grafico(const QString& name) const
{
    return Area->findChild<FrameGraficoWidget*>(name, Qt::FindDirectChildrenOnly);
}

void TDlgEstadisticas::CrearGrafico(const QString& name, int x0, int x1, int y0, int y1, const QStringList& lines)
{
    FrameGraficoWidget* g = Grafico(name);
    if (!g) {
        g = new FrameGraficoWidget(Area);
        g->setObjectName(name);
        g->frame.ColorFondo = palette().color(QPalette::Window);
        g->frame.services.tra = [this](const QString& s) { return Tra(s); };
        g->frame.services.nombrePaciente = [this](qint64 id) {
            auto it = m_nombres.find(id);
            if (it == m_nombres.end())
                it = m_nombres.insert(id, GetRegStr(m_context.facade().GetReg(QString::number(id)), QStringLiteral("Nombre")));
            return it.value();
        };
        g->frame.services.bio = m_bio.get();
        g->onClick = [this](FrameGraficoWidget* w) {
            if (!w->frame.ZonaBajoElRatonDentroDelRango())
                return;
            const qint64 id = w->frame.Zonas[size_t(w->frame.ZonaBajoElRaton)].RegId;
            if (id > 12000000)
                m_context.facade().CargarPacienteID(QString::number(id), true);
        };
    }
    const int W = Area->width(), H = Area->height();
    const int left = int(std::round(W / 100.0 * x0)) + (x0 > 0 ? 5 : 0);
    const int top = int(std::round(H / 100.0 * y0)) + (y0 > 0 ? 5 : 0);
    const int width = int(std::round(W / 100.0 * (x1 - x0))) - 5;
    const int height = int(std::round(H / 100.0 * (y1 - y0))) - (y1 < 100 ? 5 : 0);
    g->setGeometry(left, top, qMax(1, width), qMax(1, height));
    QTreeWidgetItem* node = TvwEstilos->currentItem();
    QStringList style{QStringLiteral("Título:") + nodeGroupText(node) + QStringLiteral(": ") + (node ? node->text(0) : QString()),
                      QStringLiteral("IdEstilo:") + QString::number(IdEstilo)};
    style += lines;
    g->frame.styleText = style.join(u'\n');
    g->frame.Cds = Cds;
    g->frame.services.criterio = m_context.settings().GetCriterioObesidad();
    g->Repintar();
    g->show();
}

void TDlgEstadisticas::ColocarGraficos()
{
    if (!Cds.active)
        return;
    QStringList keep;
    const QString nodeText = TvwEstilos->currentItem() ? TvwEstilos->currentItem()->text(0) : QString();
    if (IdEstilo >= 11 && IdEstilo <= 19) {
        QStringList lines{QStringLiteral("Modo:Base"), QStringLiteral("IncX:1")};
        if (IdEstilo == 13 || IdEstilo == 14)
            lines << QStringLiteral("FormatoY:#.##0");
        CrearGrafico(QStringLiteral("G1"), 0, 100, 0, 70, lines);
        CrearGrafico(QStringLiteral("G2"), 0, 100, 70, 100,
                     {QStringLiteral("Titulo2:") + Tra(QStringLiteral("Total Por Años")), QStringLiteral("Modo:Año"),
                      QStringLiteral("IncX:1")});
        keep << QStringLiteral("G1") << QStringLiteral("G2");
    } else if (IdEstilo >= 21 && IdEstilo <= 29) {
        static const QStringList masks{QStringLiteral("0.0 kg\".\""), QStringLiteral("0.0%"), QStringLiteral("0"),
                                       QStringLiteral("0.0 kg\".\""), QStringLiteral("0.0%"), QStringLiteral("0.0%"),
                                       QStringLiteral("0.0%")};
        const QString mask = IdEstilo - 21 < masks.size() ? masks[IdEstilo - 21] : QStringLiteral("0");
        CrearGrafico(QStringLiteral("G1"), 0, 100, 0, 100,
                     {QStringLiteral("Modo:Base"), QStringLiteral("FormatoX:") + QString(mask).replace(QStringLiteral(".0"), QStringLiteral(".")),
                      QStringLiteral("Formato:") + mask});
        keep << QStringLiteral("G1");
    } else {
        CrearGrafico(QStringLiteral("G1"), 0, 50, 0, 100,
                     {QStringLiteral("Modo:Pastel"), QStringLiteral("Titulo2:") + nodeText + u' ' + Tra(QStringLiteral("en Hombres")),
                      QStringLiteral("Sexo:1"), QStringLiteral("t2:") + nodeText});
        CrearGrafico(QStringLiteral("G2"), 50, 100, 0, 100,
                     {QStringLiteral("Modo:Pastel"), QStringLiteral("Titulo2:") + nodeText + u' ' + Tra(QStringLiteral("en Mujeres")),
                      QStringLiteral("Sexo:2"), QStringLiteral("t2:") + nodeText});
        keep << QStringLiteral("G1") << QStringLiteral("G2");
    }
    for (FrameGraficoWidget* g : Area->findChildren<FrameGraficoWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!keep.contains(g->objectName()))
            g->deleteLater();
}

void TDlgEstadisticas::Execute(QWidget* anchor)
{
    if (anchor)
        ColocaSegunControl(anchor, TAlign::alRight);
    exec();
}

// ---- report

QString TDlgEstadisticas::AgregarLeyenda(const QString& frameName) const
{
    QString out;
    FrameGraficoWidget* g = Grafico(frameName);
    if (!g)
        return out;
    for (const stats::tTmZonas& z : g->frame.Zonas) {
        QString t = z.Texto;
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        while (t.contains(QStringLiteral("  ")))
            t.replace(QStringLiteral("  "), QStringLiteral(" "));
        if (!t.contains(QStringLiteral(" 0%")))
            out += u'\n' + t;
    }
    return out;
}

std::unique_ptr<report::Report> TDlgEstadisticas::GenerarInforme()
{
    const int remembered = IdEstilo;
    auto rep = std::make_unique<report::Report>();
    report::ReportPage& page = rep->addPage(QStringLiteral("Page1"));
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 14;
    const QRectF area = page.printableRect();
    const qreal W = area.width();
    // Page header: the centre and doctor, the page number and the title.
    report::Band& header = page.addBand(report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 40);
    const TSES& ses = m_context.session();
    header.addMemo(QStringLiteral("Memo4"), QRectF(0, 0, W * 0.6, 20), ses.Centro() + QStringLiteral(" - ") + ses.Doctor())
        .allowExpressions = false;
    report::MemoObject& pageNo = header.addMemo(QStringLiteral("Memo1"), QRectF(W * 0.6, 0, W * 0.4, 20),
                                                Tra(QStringLiteral("Página [Page#] de [TotalPages#]")));
    pageNo.alignment = Qt::AlignRight | Qt::AlignTop;
    report::MemoObject& title = header.addMemo(QStringLiteral("Memo2"), QRectF(0, 20, W, 20),
                                               Tra(QStringLiteral("Informe Estadístico")));
    title.font.setBold(true);
    title.allowExpressions = false;

    report::Band* last = &page.addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0);
    int bandNo = 0;
    const auto addText = [&](const QString& heading, const QString& body) {
        report::Band& band = page.addBand(report::BandKind::Child, QStringLiteral("Texto%1").arg(++bandNo), 1);
        band.stretch = true;
        band.allowSplit = true;
        qreal y = 0;
        if (!heading.isEmpty()) {
            report::MemoObject& h = band.addMemo(QStringLiteral("Titulo%1").arg(bandNo), QRectF(0, 0, W, 22), heading);
            h.font = QFont(QStringLiteral("Liberation Sans"), 14, QFont::Bold);
            h.allowExpressions = false;
            h.stretch = true;
            y = 26;
        }
        report::MemoObject& m = band.addMemo(QStringLiteral("Rich%1").arg(bandNo), QRectF(0, y, W, 14), body);
        m.stretch = true;
        m.allowExpressions = false;
        band.height = y + 14;
        last->child = &band;
        last = &band;
    };
    const auto addPicture = [&](const QImage& image) {
        if (image.isNull())
            return;
        const qreal width = W * (image.width() > image.height() ? 500.0 : 225.0) / 688.0;
        const qreal height = width * image.height() / image.width();
        report::Band& band = page.addBand(report::BandKind::Child, QStringLiteral("Imagen%1").arg(++bandNo), height + 4);
        report::PictureObject& p = band.addPicture(QStringLiteral("Picture%1").arg(bandNo), QRectF((W - width) / 2, 2, width, height));
        p.image = image;
        last->child = &band;
        last = &band;
    };
    const auto capture = [&](const QString& name, int w, int h) {
        FrameGraficoWidget* g = Grafico(name);
        return g ? g->Capturar(w, h, 2) : QImage();
    };
    const auto nodeText = [&](int estilo) {
        for (QTreeWidgetItemIterator it(TvwEstilos); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == estilo && (*it)->parent())
                return (*it)->text(0);
        return QString();
    };
    const QString periodo = LblPeriodo->isVisible() ? u' ' + LblPeriodo->text() : QString();

    // Steps 1-4: visits and controls.
    const double total = double(Datos.pac.size());
    double mujeres = 0, hombres = 0;
    for (const clinical::PacRow& p : Datos.pac) {
        if (p.sexo == 1)
            ++hombres;
        else if (p.sexo == 2)
            ++mujeres;
    }
    const auto n0 = [](double v) { return NumToText(0, true, v); };
    QString t366 = Tra(QStringLiteral("366"), QStringLiteral("En la base de datos hay un total de %.0n pacientes de los cuales "
                                                             "%.0n (%.0n%%) son mujeres y %.0n (%.0n%%) hombres."));
    for (const QString& v : {n0(total), n0(mujeres), n0(mujeres * SafeDiv(100, total)), n0(hombres),
                             n0(hombres * SafeDiv(100, total))})
        t366.replace(t366.indexOf(QStringLiteral("%.0n")), 4, v);
    t366.replace(QStringLiteral("%%"), QStringLiteral("%"));
    SetEstiloId(12);
    addText(Tra(QStringLiteral("364"), QStringLiteral("Estadísticas de pacientes")),
            u'\n' + Tra(QStringLiteral("365"), QStringLiteral("El siguiente informe se realizó a partir de la información existente en fecha"))
                + u' ' + Datos.fechaDatos.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(".\n") + t366 + u'\n'
                + Tra(QStringLiteral("367"), QStringLiteral("Estos gráficos muestran la evolución, por meses y por años, del número de "
                                                            "pacientes que han sido visitados. Se considera que existe una visita "
                                                            "cuando se ha añadido cualquier elemento al historio del paciente. Si "
                                                            "existen varios elementos en una misma fecha no se consideran en el gráfico.")));
    addPicture(capture(QStringLiteral("G1"), 713, 280));
    addPicture(capture(QStringLiteral("G2"), 713, 122));
    SetEstiloId(11);
    addText(Tra(QStringLiteral("368"), QStringLiteral("Estadísticas de Registros")),
            u'\n' + Tra(QStringLiteral("369"), QStringLiteral("Estos gráficos muestran la evolución, por meses y por años, del número de "
                                                              "elementos de Bioimpedancia y Dietas realizadas.")));
    addPicture(capture(QStringLiteral("G1"), 713, 280));
    addPicture(capture(QStringLiteral("G2"), 713, 122));

    // Steps 5-16: the groups, men and women.
    struct Grupo { int estilo; const char* key; const char* text; };
    const QString muscular = Tra(QStringLiteral("Masa Muscular Total"));
    const Grupo grupos[] = {
        {31, "370", "Este gráfico muestra el Estado por Imc actual de cada uno de los pacientes."},
        {32, "371", "Este gráfico muestra el Estado por Masa Grasa actual de cada uno de los pacientes."},
        {35, "372", "Este gráfico muestra los cambios relativos de Peso entre la primera y la última visita de cada uno de los pacientes."},
        {33, "373", "Este gráfico muestra los cambios relativos de Peso entre la primera y la última visita de cada uno de los pacientes."},
        {34, "374", "Este gráfico muestra los cambios relativos de Masa Grasa entre la primera y la última visita de cada uno de los pacientes."},
        {36, "375", "Este gráfico muestra los cambios relativos de %s entre la primera y la última visita de cada uno de los pacientes."},
    };
    for (const Grupo& g : grupos) {
        SetEstiloId(g.estilo);
        QString text = Tra(QString::fromLatin1(g.key), QString::fromUtf8(g.text));
        text.replace(QStringLiteral("%s"), muscular);
        addText(nodeText(g.estilo), u'\n' + text + periodo + u'\n' + AgregarLeyenda(QStringLiteral("G1")));
        addPicture(capture(QStringLiteral("G1"), 304, 407));
        addText(QString(), AgregarLeyenda(QStringLiteral("G2")));
        addPicture(capture(QStringLiteral("G2"), 304, 407));
    }
    SetEstiloId(remembered);
    return rep;
}

void TDlgEstadisticas::Informe()
{
    std::unique_ptr<report::Report> rep = GenerarInforme();
    practice::ShowReportPreview(m_context, this, [&rep] { return report::prepareReport(*rep); },
                                Tra(QStringLiteral("Informe Estadístico")), practice::PreviewEmail::NotAvailable);
}
