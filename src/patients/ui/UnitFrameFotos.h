#pragma once
// TFrameFotos: a list of photos shown as a grid of captioned thumbnails on a
// drawing frame. The thumbnails come from the disk cache (PhotoThumbnails),
// made on a worker thread that tests the owner's stop flag before and after
// each one and hands the pictures back by queued calls.

#include "patients/PhotoLibraryRules.h"
#include "patients/PhotoThumbnails.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class DataFolderFilesHook;
class QProgressBar;
class QThread;
class QTimer;

struct tImaCache
{
    QString Nombre;   // the thumbnail's cache file name
    QString FileName; // the photo's file name
    QImage Bitmap;    // null until loaded
};

class TFrameFotos : public QWidget
{
    Q_OBJECT
public:
    // `dataRoot` holds `Datos` and the cache; `files` reaches the data folder.
    TFrameFotos(const QString& dataRoot, DataFolderFilesHook* files, QWidget* parent = nullptr);
    ~TFrameFotos() override;

    TFramePaint32* fp = nullptr;
    QProgressBar* Barra2 = nullptr;
    QTimer* TimerCargaIDLE = nullptr;

    Photos::FotoRows Fotos;
    bool FotosAbierto = true;
    // The caption filter; empty shows every row.
    QString Filtro;
    QString DirOrigen; // with a closing separator; empty: data-folder photos
    QList<tImaCache> ImaList;
    int AnchoImagen = Photos::kDefaultBox;
    int AltoImagen = Photos::kDefaultBox;
    int AlturaTotal = 0;
    // The owner's stop flag (`PararProcesos`); may stay null.
    std::atomic<bool>* PararProcesos = nullptr;
    // The translucent box colours ($AARRGGBB).
    quint32 ColorSeleccionado = 0x4087CEEB;
    quint32 ColorNormal = 0x407F7F7F;
    // The captions' colour; the frame's text colour when not set.
    QColor ColorTexto;

    void BtnRefreshClick();
    void QuitarSeleccionados();
    void SetSeleccionado(int RN, bool Sel);
    int ImaListIndexOfFileName(const QString& s) const;
    int ImaListIndexOfName(const QString& s) const;
    void DestroyTRV();
    // Empties the rows and the cached thumbnails; the scroll goes to the top.
    void Vaciar();
    // Forgets the cached thumbnail of a photo (after its file changed).
    void OlvidaMiniatura(const QString& fileName);
    void SetMargenes(int top, int left, int right);
    void SetFondo(const QColor& colour);
    // Starts a loading pass (the 1 ms timer).
    void CargaMiniaturas();
    // The row indexes shown, in order, through the caption filter.
    QList<int> FilasVisibles() const;
    // The record number of the zone at the point, or -1.
    int RegistroEn(const QPoint& pos) const;
    // The row whose zone is under the mouse, or -1.
    int RegistroBajoElRaton() const;
    // Whether a pass is running.
    bool Cargando() const { return m_worker != nullptr; }
    // Waits until no pass runs (tests and closing).
    void EsperaCarga();
    Photos::ThumbnailCache Cache() const { return m_cache; }
    // The record number drawn in the box of each zone (tests).
    QRect ZonaDe(int rn) const;

signals:
    void cargaTerminada();

private:
    void paintPhotos(FramePaint32Page& page);
    void timerTick();
    void delivered(int generation, const QString& name, const QImage& image);
    void workerDone();
    void scheduleRepaint();

    QString m_dataRoot;
    DataFolderFilesHook* m_files = nullptr;
    Photos::ThumbnailCache m_cache;
    QThread* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_abort;
    bool m_restart = false;
    int m_generation = 0;
    int m_pass = 0;
    bool m_repaintPending = false;
};
