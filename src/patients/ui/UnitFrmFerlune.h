#pragma once
// TFrmFerlune: the list of the measurements patients took at home and
// uploaded through the patient portal. The dietitian marks them supervised,
// deletes them, opens the patient (double click) and invites a patient to
// the portal by WhatsApp or e-mail. The list loads in timer steps: a newer
// load (F5, the check box, a mark or a deletion) supersedes a running one
// through its generation number, and Escape stops it.

#include "patients/HomeMeasurements.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <vector>

class ClientRedrawLock;
class QCheckBox;
class QLabel;
class QTableView;
class ShellContext;

// The rows of the list (`Cds`) as the grid shows them.
class HomeMeasurementsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit HomeMeasurementsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // The grid's columns, by field name, in order.
    static const QStringList& Campos();
    std::function<QString(const QString&)> Tra;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<HomeMeasurementRow>& rows() const { return m_rows; }
    void clear();
    void append(std::vector<HomeMeasurementRow>& rows);
    void retitle() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

private:
    std::vector<HomeMeasurementRow> m_rows;
};

// The e-mail of an invitation as the e-mail window gets it.
struct FerluneEmail
{
    QString sender;
    QString recipient; // "\"Name Surname\" <address>"
    QString subject;
    QString body;
};

class TFrmFerlune : public TPatronDlg2
{
    Q_OBJECT
public:
    // redrawLock: the main window's, held while a patient loads (may be null).
    TFrmFerlune(ShellContext& context, ClientRedrawLock* redrawLock, QWidget* parent = nullptr);
    ~TFrmFerlune() override;

    QTableView* Dbg = nullptr;
    HomeMeasurementsModel* Cds = nullptr;
    QLabel* LblStatus = nullptr;
    PaintedImageButton* BtnMarcar = nullptr;
    QCheckBox* CbxOcultarSupervisados = nullptr;
    PaintedImageButton* BtnEliminar = nullptr;
    PaintedImageButton* BtnVrWhatsApp = nullptr;
    PaintedImageButton* BtnVrEmail = nullptr;
    QTimer Init;

    // The number of the load under way; 0 when none.
    int NumProceso = 0;
    // Escape asked the load to stop.
    bool Saliendo = false;
    // Loads completed since the window was made.
    int cargasCompletas() const { return m_cargasCompletas; }
    // Rows read per timer step at most (the step also ends after 15 ms).
    int FilasPorPaso = 200;

    // Starts a new load; the position is kept or the list starts at its first row.
    void Recargar(bool mantenerPosicion);
    // The current row (0-based), -1 when the list is empty.
    int filaActual() const;
    void setFilaActual(int row);

    void BtnMarcarClick();
    void BtnEliminarClick();
    void DbgDblClick();
    void DtsDataChange();
    // The invitation by WhatsApp (true) or e-mail (false).
    void BtnVrEmailClick(bool whatsApp);

    // ---- Seams (tests replace them) ----
    // The synchronisation run before an invitation goes out.
    std::function<void()> Sincronizar;
    // Opens the WhatsApp chat with the patient and the text.
    std::function<void(const QString& patientId, const QString& text)> AbrirWhatsApp;
    // Shows the e-mail window filled with the invitation.
    std::function<void(const FerluneEmail&)> EnviarEmail;
    // 3 capital letters for the payload.
    std::function<QString()> LetrasAleatorias;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;

private:
    void paso();
    void terminarCarga();
    void mostrarProgreso();
    void ajustarColumnas();
    void error(const QString& text);

    ShellContext& m_context;
    ClientRedrawLock* m_redrawLock;
    QTimer m_paso;
    int m_cargaEnCurso = 0;
    bool m_mantenerPosicion = false;
    int m_filaGuardada = 0;
    std::vector<qint64> m_ids;
    size_t m_siguiente = 0;
    QElapsedTimer m_ultimoProgreso;
    int m_cargasCompletas = 0;
    bool m_anchosLeidos = false;
};

// The invitation's e-mail from the filled message: the subject is the text
// up to the first carriage return, the body the rest trimmed, three line
// breaks and the closing text; the recipient the patient's name quoted and
// the address.
FerluneEmail FerluneEmailFor(const QString& texto, const QString& nombre, const QString& apellidos,
                             const QString& email, const QString& remitente, const QString& cierre);
