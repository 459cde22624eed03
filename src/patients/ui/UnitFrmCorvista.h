#pragma once
// TFrmCorvista: the photo library. Patient-photo mode lists the patients'
// photos of the data folder with a selection strip that is saved as named
// selection files and viewed in the comparison window; recipe-photo mode
// (`ModoPlatvistas`) lists a bank's recipes and their photos, which are
// copied, pasted, removed or dropped in from a folder browser.

#include "patients/PhotoLibraryRules.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

#include <atomic>
#include <utility>

class ShellContext;
class TFrameFotos;
class TFrmCorvistaCompara;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

class TFrmCorvista : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCorvista(ShellContext& context, QWidget* parent = nullptr);
    ~TFrmCorvista() override;

    // ---- Fields ----
    bool ModoPlatvistas = false;
    std::atomic<bool> PararProcesos{false};
    int VerSolo_EnPlatvista = 1;
    int VerSoloPaciente = 1;
    QString PrefijoPacienteActual;
    QString ListaFicheros = QStringLiteral("*");
    bool HaySeleccionCambios = false; // `HayCambiosSelección`
    QString UltimoFicheroSeleccion;   // `UltimoFicheroSelección`
    Photos::ClickState Anchor;        // `UltimoRecNoSeleccionado`
    int RnPrimerSeleccionado = -1;
    int IniX = 0, IniY = 0;
    int DestinoDragAndDrop = -1;
    // Recipe mode: the bank's file name and recipes (id, name).
    QString BancoActual;
    QList<std::pair<qint64, QString>> Recetas;

    // ---- Controls ----
    QWidget* PnlTop = nullptr;
    QToolButton* BtnSize[4] = {};
    QLineEdit* TxtFiltro = nullptr;
    QToolButton* BtnVerSolo = nullptr;
    QToolButton* BtnImageExplorer = nullptr;
    QProgressBar* Barra = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* PnlDir = nullptr;
    QComboBox* CbxLastDirs = nullptr;
    QPushButton* BtnChangeDir = nullptr;
    TFrameFotos* ffTodos = nullptr;
    TFrameFotos* ffSeleccion = nullptr; // `ffSelección`
    TFrameFotos* ffDir = nullptr;
    TFrameFotos* ffDrag = nullptr;
    TFrameFotos* ffPreview = nullptr;
    QWidget* BarSel = nullptr;
    QPushButton* BtnVaciarSeleccion = nullptr;
    QPushButton* BtnCargarSeleccion = nullptr;
    QPushButton* BtnGuardarSeleccion = nullptr;
    QPushButton* BtnBorrarSeleccion = nullptr;
    QPushButton* BtnCompara1 = nullptr;
    QPushButton* BtnCompara2 = nullptr;
    QLineEdit* TxtKey = nullptr;
    QMenu* PumTodos = nullptr;
    QAction* MnuCopiar = nullptr;
    QAction* MnuPegar = nullptr;
    QAction* MnuDesdeArchivo = nullptr;
    QAction* MnuQuitarImagen = nullptr;
    TFrmCorvistaCompara* Compara = nullptr;

    // ---- Operations ----
    void CargaTodas();
    void BtnSizeClick(int n);           // 1..4
    void ElegirVerSolo(int choice);     // a choice of the view-filter menu
    void BtnVerSoloClick();
    void TxtFiltroChange();
    // The grid's mouse handling at a point of its drawing frame.
    void GridMouseDown(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool doubleClick);
    void GridMouseMove(const QPoint& pos, Qt::MouseButtons buttons);
    void GridMouseUp(const QPoint& pos);
    void MuestraPreview(const Photos::FotoRow& row, const QString& dirOrigen);
    void OcultaPreview();
    void NormalizaSeleccion();
    void ActualizaBotonesSeleccion();
    // The selection bar: 1 Vaciar, 2 Ver, 3 Comparar, 4 Guardar, 5 Cargar, 6 Borrar.
    void BtnSeleccionClick(int which);
    bool GuardarSeleccion(const QString& name, QWidget* anchor);
    bool CargarSeleccion(const QString& name);
    bool BorrarSeleccion(const QString& name, QWidget* anchor);
    QStringList NombresGuardados();
    // Recipe photos.
    void PumTodosPopup();
    void MnuCopiarClick();
    void MnuPegarClick();
    void MnuDesdeArchivoClick();
    void MnuQuitarImagenClick();
    // Writes the picture file given to the recipe of each row.
    bool DaFotoARecetas(const QString& pictureFile, const QList<int>& rows);
    // The folder browser.
    void BtnImageExplorerClick();
    void MuestraPnlDir(bool show);
    void BtnChangeDirClick();
    void ElegirCarpeta(const QString& dir);
    void CbxLastDirsChange();
    void DirMouseDown(const QPoint& pos, Qt::MouseButton button, bool doubleClick);
    void DirMouseMove(const QPoint& globalPos, Qt::MouseButtons buttons);
    void DirMouseUp(const QPoint& globalPos);
    QStringList LastDirs;
    QString LastDirsFile() const;
    // F5.
    void Refresca();
    // Whether closing may go on (`FormCloseQuery`).
    bool FormCloseQuery();

    QString Tra(const QString& key, const QString& def = QString()) const;
    QString Seccion() const { return QStringLiteral("FrmCorvista"); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;

private:
    void buildTopBar();
    void buildSelectionBar();
    void buildFolderBrowser();
    void preparaSeleccion();
    void iniciaArrastre(const Photos::FotoRow& row, const QString& dirOrigen);
    void mueveArrastre(const QPoint& globalPos, TFrameFotos* target);
    void pintaArrastre(bool sobreDestino);
    void escribeFotoReceta(const QString& fileName, const QByteArray& bytes);
    void leeSeleccionUltima();
    QStringList ficherosDatos(const QString& mask);
    void guardaIni();
    void colocaVentana();
    int menuEnRaton(const QString& items, const QString& enables);

    ShellContext& m_context;
    bool m_seleccionPreparada = false;
    bool m_arrastrando = false;
    bool m_arrastreDesdeDir = false;
    int m_arrastreVerde = -1;
    QPoint m_dirIni;
};

// Opens the library as the shell's utilities menu does: patient mode, modal.
class PhotoLibraryService;
void RegisterPhotoLibrary(ShellContext& context);
