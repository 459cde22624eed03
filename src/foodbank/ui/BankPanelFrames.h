#pragma once
// The painted caption strips and detail panels of the bank editor's table
// pages, put in the panel slot of each page: painting through the panel
// engine (foodbank/BankPanels.h) and the click routines that edit a value or
// a relation of the current row through menus, the two-list selectors, the
// numeric entry, the colour dialog and the element value editor.

#include "foodbank/BankEditorTables.h"
#include "foodbank/BankPanelEdits.h"
#include "foodbank/BankPanels.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class ShellContext;
class TDlgPersonalizarABS;
class TDlgPersonalizarEditarABS;
class TFramePaint32;

class BankPanelFrames : public QObject
{
    Q_OBJECT
public:
    BankPanelFrames(TDlgPersonalizarABS& window, ShellContext& context);
    ~BankPanelFrames() override;

    TFramePaint32* detalle(BankEditor::Tabla t) const { return m_detalle.value(t); }
    TFramePaint32* cabecera(BankEditor::Tabla t) const { return m_cabecera.value(t); }

    // The Bancos page: the facts of the selected bank file and the active bank.
    TFramePaint32* FrBancos = nullptr;
    TFramePaint32* FramePaint329 = nullptr;
    void repintaBancos();

    // The row or its data changed: the panel from its top, drawn again.
    void alCambiarFila(BankEditor::Tabla t);
    void repinta(BankEditor::Tabla t);
    // A click on zone id of a panel (what the frame's mouse-down runs).
    void click(BankEditor::Tabla t, int zona, const QRect& rectZona, Qt::KeyboardModifiers mods);

    bool MostrarTodasLasRecetas = false;
    // A file dropped on the recipe panel (`FicheroRecibidoConDrag`).
    QString FicheroRecibidoConDrag;
    BankEditor::Panel::LayoutReceta layoutReceta;

    // ---- Seams of the questions (tests answer them)
    // A pop-up menu at the mouse: the item chosen (1-based), 0 when cancelled.
    std::function<int(const QString& titulo, const QStringList& items, const QList<bool>& habilitados)> elegirMenu;
    // The two-list selector: each candidate's `enlazado` is the list it ends
    // in; false when cancelled.
    std::function<bool(const QString& caption, const QString& si, const QString& no,
                       QList<BankEditor::CandidatoEnlace>& candidatos, const QPoint& at)>
        seleccionar;
    // The same on records with hints (the recipes of a group).
    std::function<bool(const QString& caption, const QString& si, const QString& no,
                       QList<BankEditor::CandidatoEnlace>& candidatos, const QPoint& at)>
        seleccionarRegistros;
    std::function<std::optional<QColor>(const QColor& inicial)> elegirColor;
    // Shows the element value editor modally; its result.
    std::function<int(TDlgPersonalizarEditarABS& dlg)> ejecutarEditor;
    // The nutrient-value editor for the row of the table; true on OK.
    std::function<bool(BankEditor::Tabla t, int id, bool soloLectura, const QPoint& at)> editarNutrientes;
    // A picture file to open ("Desde Archivo..."); empty when cancelled.
    std::function<QString(const QString& carpetaInicial)> elegirFoto;
    // The removal question of the photo; true for "Sí".
    std::function<bool()> confirmarQuitarFoto;

    // The photo commands of a recipe (zone 15).
    void ComandosFoto(int idReceta);
    // Stores a picture as the recipe's photo.
    void GuardaFoto(int idReceta, const QImage& picture, const QByteArray& jpegOriginal = {});
    bool hayFoto(int idReceta) const;

protected:
    // A click on the composition title writes its new state to the INI first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BankEditor::Panel::Contexto contexto(BankEditor::Tabla t);
    void construye(BankEditor::Tabla t);
    void construyeBancos();
    int idActual(BankEditor::Tabla t) const;
    void guarda(BankEditor::Tabla t, const QString& campo, const QVariant& valor);
    void siNo(BankEditor::Tabla t, const QString& titulo, const QString& campo, const QVariant& no, const QVariant& si);
    void enlaces(BankEditor::Tabla t, const BankEditor::Relacion& r, const QRect& zona, const QString& caption,
                 const QString& si, const QString& no, bool conHints = false);
    TDlgPersonalizarEditarABS& editor();
    void editaMemo(BankEditor::Tabla t, const QString& campo, const QString& etiqueta);
    void clickIngrediente(int zona, const QRect& r);
    void clickReceta(int zona, const QRect& r, Qt::KeyboardModifiers mods);
    void clickEquivalencia(int zona);
    void clickFamilia(int zona, const QRect& r);
    void clickSituacion(int zona);
    void refresca(BankEditor::Tabla t);

    TDlgPersonalizarABS& m_window;
    ShellContext& m_context;
    QMap<BankEditor::Tabla, TFramePaint32*> m_detalle;
    QMap<BankEditor::Tabla, TFramePaint32*> m_cabecera;
    QPointer<TDlgPersonalizarEditarABS> m_editor;
};
