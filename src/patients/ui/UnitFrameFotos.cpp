#include "patients/ui/UnitFrameFotos.h"

#include "platform/canvas/Canvas.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace Photos;

TFrameFotos::TFrameFotos(const QString& dataRoot, DataFolderFilesHook* files, QWidget* parent)
    : QWidget(parent), m_dataRoot(dataRoot), m_files(files), m_cache(ThumbnailCache::UnderRoot(dataRoot)),
      m_abort(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("FrameFotos"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fp = new TFramePaint32(this);
    fp->setObjectName(QStringLiteral("fp"));
    layout->addWidget(fp);
    // First resize: a 100-pixel box and a right margin for the scroll bar.
    fp->MargenDerecho = 20;
    fp->OnPaint = [this](FramePaint32Page& page) { paintPhotos(page); };
    Barra2 = new QProgressBar(this);
    Barra2->setObjectName(QStringLiteral("Barra2"));
    Barra2->setTextVisible(false);
    Barra2->setFixedHeight(8);
    Barra2->hide();
    TimerCargaIDLE = new QTimer(this);
    TimerCargaIDLE->setObjectName(QStringLiteral("TimerCargaIDLE"));
    TimerCargaIDLE->setSingleShot(true);
    TimerCargaIDLE->setInterval(1);
    connect(TimerCargaIDLE, &QTimer::timeout, this, &TFrameFotos::timerTick);
}

TFrameFotos::~TFrameFotos()
{
    *m_abort = true;
    EsperaCarga();
}

void TFrameFotos::SetMargenes(int top, int left, int right)
{
    fp->MargenSuperior = top;
    fp->MargenIzquierdo = left;
    fp->MargenDerecho = right;
}

void TFrameFotos::SetFondo(const QColor& colour)
{
    QPalette p = fp->palette();
    p.setColor(QPalette::Window, colour);
    fp->setPalette(p);
    fp->ImaBitmapResize();
}

void TFrameFotos::BtnRefreshClick()
{
    fp->ImaBitmapResize();
    CargaMiniaturas();
}

void TFrameFotos::QuitarSeleccionados()
{
    for (FotoRow& r : Fotos)
        r.Seleccionado = false;
}

void TFrameFotos::SetSeleccionado(int RN, bool Sel)
{
    if (RN >= 0 && RN < Fotos.size() && Fotos[RN].Seleccionado != Sel)
        Fotos[RN].Seleccionado = Sel;
}

int TFrameFotos::ImaListIndexOfFileName(const QString& s) const
{
    for (int i = 0; i < ImaList.size(); ++i)
        if (ImaList[i].FileName == s)
            return i;
    return -1;
}

int TFrameFotos::ImaListIndexOfName(const QString& s) const
{
    for (int i = 0; i < ImaList.size(); ++i)
        if (ImaList[i].Nombre == s)
            return i;
    return -1;
}

void TFrameFotos::DestroyTRV()
{
    ImaList.clear();
    fp->DestroyTRV();
}

void TFrameFotos::Vaciar()
{
    *m_abort = true;
    EsperaCarga();
    *m_abort = false;
    ++m_generation;
    ImaList.clear();
    Fotos.clear();
    Filtro.clear();
    fp->Offset = 0;
}

void TFrameFotos::OlvidaMiniatura(const QString& fileName)
{
    for (int i = int(ImaList.size()) - 1; i >= 0; --i)
        if (ImaList[i].FileName == fileName)
            ImaList.removeAt(i);
    DeleteThumbnailsOf(m_cache, fileName);
}

QList<int> TFrameFotos::FilasVisibles() const
{
    if (!FotosAbierto)
        return {};
    return FilterRows(Fotos, Filtro);
}

int TFrameFotos::RegistroEn(const QPoint& pos) const
{
    const int z = fp->Focos.Buscar(pos.x(), pos.y());
    if (z < 0)
        return -1;
    const int id = fp->Focos.Zonas[z].Id - 1;
    return id >= 0 && id < Fotos.size() ? id : -1;
}

int TFrameFotos::RegistroBajoElRaton() const
{
    const tZona* zone = fp->HoveredZone();
    if (!zone)
        return -1;
    const int id = zone->Id - 1;
    return id >= 0 && id < Fotos.size() ? id : -1;
}

QRect TFrameFotos::ZonaDe(int rn) const
{
    const int z = fp->Focos.BuscarPorId(rn + 1);
    return z < 0 ? QRect() : fp->Focos.Zonas[z].r;
}

void TFrameFotos::paintPhotos(FramePaint32Page& page)
{
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas)
        return;
    const QFont font = page.FrameFont;
    canvas->setFont(font);
    const auto width = [canvas, &font](const QString& s) { return int(canvas->metrics().width(font, s) + 0.5); };
    AlturaTotal = int(canvas->metrics().height(font) + 0.5) + AltoImagen;
    QDir().mkpath(m_cache.folder);
    if (!FotosAbierto)
        return;
    const QList<int> rows = FilasVisibles();
    const StripLayout layout = LayoutStrip(int(rows.size()), page.Width(), page.MargenIzquierdo, page.MargenSuperior,
                                           page.MargenDerecho, page.Offset, AnchoImagen, AlturaTotal);
    bool queued = false;
    for (int k = 0; k < rows.size(); ++k) {
        const QPoint at = layout.boxes[k];
        if (at.y() < -AlturaTotal)
            continue;
        const FotoRow& row = Fotos[rows[k]];
        int entry = -1;
        if (!row.FileName.isEmpty()) {
            const QString name = ThumbnailName(row.FileName, AnchoImagen, AltoImagen);
            entry = ImaListIndexOfName(name);
            if (entry < 0) {
                ImaList.append(tImaCache{name, row.FileName, QImage()});
                entry = int(ImaList.size()) - 1;
                queued = true;
            }
        }
        const QRect box = EdgesRect(at.x() - 4, at.y() - 4, at.x() + AnchoImagen + 4, at.y() + AlturaTotal + 4);
        canvas->fillRect(box, Color32TRV(row.Seleccionado ? ColorSeleccionado : ColorNormal));
        if (entry >= 0 && !ImaList[entry].Bitmap.isNull()) {
            const QImage& image = ImaList[entry].Bitmap;
            const int x = at.x() + (AnchoImagen - image.width()) / 2;
            const int y = at.y() + (AltoImagen - image.height()) / 2;
            canvas->drawImage(QRectF(x, y, image.width(), image.height()), image);
        }
        const QString caption = CutCaption(row.Nombre, AnchoImagen, width);
        canvas->drawText(QPointF(at.x(), at.y() + AltoImagen), caption, ColorTexto.isValid() ? ColorTexto : page.FontColour);
        page.Focos.Append(box, rows[k] + 1, caption != row.Nombre ? row.Nombre : QString());
    }
    page.CursorY = layout.contentBottom;
    if (queued)
        TimerCargaIDLE->start();
}

void TFrameFotos::CargaMiniaturas()
{
    TimerCargaIDLE->start();
}

void TFrameFotos::timerTick()
{
    if (m_worker) {
        // One pass at a time: the next starts when this one ends.
        m_restart = true;
        return;
    }
    QList<ThumbnailJob> jobs;
    for (const tImaCache& e : ImaList)
        if (e.Bitmap.isNull())
            jobs.append(ThumbnailJob{e.Nombre, e.FileName});
    if (jobs.isEmpty())
        return;
    Barra2->setGeometry(5, 5, std::max(10, fp->width() - 10), 8);
    Barra2->setRange(0, int(jobs.size()));
    Barra2->setValue(0);
    Barra2->show();
    Barra2->raise();

    std::shared_ptr<PhotoSource> source;
    if (!DirOrigen.isEmpty())
        source = std::make_shared<FolderPhotoSource>(DirOrigen);
    else
        source = std::make_shared<DataFolderPhotoSource>(m_files, m_dataRoot);
    const ThumbnailCache cache = m_cache;
    const int size = AnchoImagen;
    const int generation = m_generation;
    const std::shared_ptr<std::atomic<bool>> abort = m_abort;
    std::atomic<bool>* owner = PararProcesos;
    QPointer<TFrameFotos> self(this);
    m_worker = QThread::create([=] {
        const auto stop = [&] { return *abort || (owner && *owner); };
        LoadThumbnails(
            jobs, *source, cache, size, stop,
            [&](int i, const QImage& image) {
                const QString name = jobs[i].Nombre;
                QMetaObject::invokeMethod(
                    self, [self, generation, name, image] { if (self) self->delivered(generation, name, image); },
                    Qt::QueuedConnection);
            },
            [&] {
                QMetaObject::invokeMethod(
                    self, [self] { if (self) self->Barra2->setValue(self->Barra2->value() + 1); }, Qt::QueuedConnection);
            });
    });
    const int pass = ++m_pass;
    connect(m_worker, &QThread::finished, this, [this, pass] { if (pass == m_pass) workerDone(); }, Qt::QueuedConnection);
    m_worker->start(QThread::LowPriority);
}

void TFrameFotos::delivered(int generation, const QString& name, const QImage& image)
{
    if (generation != m_generation)
        return;
    const int i = ImaListIndexOfName(name);
    if (i < 0)
        return;
    ImaList[i].Bitmap = image;
    scheduleRepaint();
}

void TFrameFotos::scheduleRepaint()
{
    if (m_repaintPending)
        return;
    m_repaintPending = true;
    QTimer::singleShot(15, this, [this] {
        m_repaintPending = false;
        fp->ImaBitmapResize();
    });
}

void TFrameFotos::workerDone()
{
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    Barra2->hide();
    if (m_repaintPending) {
        m_repaintPending = false;
        fp->ImaBitmapResize();
    }
    const bool stopped = PararProcesos && *PararProcesos;
    if (m_restart && !stopped && !*m_abort) {
        m_restart = false;
        timerTick();
        return;
    }
    m_restart = false;
    emit cargaTerminada();
}

void TFrameFotos::EsperaCarga()
{
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    ++m_pass;
    Barra2->hide();
    m_restart = false;
}
