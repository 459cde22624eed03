#pragma once
// The diet-conditions section of the record editor (`PnlCondicionesDieta`):
// the patient's standing exclusions and nutrient conditions as a painted
// page by category. Clicks open the nutrient condition editor, clear the
// lists or choose the bank whose names the page shows; the lists are kept
// in memory and written to the patient's record on "Cerrar" when changed.

#include "patients/DietConditionsPage.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>
#include <memory>

class TFramePaint32;
class FramePaint32Page;
class PaintedImageButton;
class TVM_Q11;
class TDlgCondicion4ABS;

class TPnlCondicionesDieta : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlCondicionesDieta(TDlgEditComun& editor);
    ~TPnlCondicionesDieta() override;

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun& editor) override;

    TFramePaint32* FptCondicionesDieta = nullptr;
    // Prints the blank exclusions form of the diet window's food bank, for
    // the patient to mark what is not to appear in the diets.
    PaintedImageButton* BtnFormularioExclusiones = nullptr;
    void BtnFormularioExclusionesClick();
    QString ListaDeExclusionesDieta;
    QString ListaDeCondicionesDieta;

    // What the page writes, in order (the painting draws these items).
    QList<DietConditionsPage::Item> Contenido();
    void PaintPage(FramePaint32Page& page);
    void ZoneClick(int zone);
    // The bank the page names things from (file name without folder and
    // extension); empty when none is open.
    QString BancoEnUso() const;

    // Seams: the bank chooser (a bank name, empty for none), the nutrient
    // condition editor (result 1 OK, 3 delete, other cancel; id, minimum and
    // maximum in and out), the exclusions editor of a category (true when
    // the list changed).
    std::function<QString()> ChooseBank;
    struct Condicion
    {
        int id = 0;
        int minimo = 0;
        int maximo = 999999;
    };
    std::function<int(Condicion& condicion)> EditCondition;
    std::function<bool(QChar categoria, QString& exclusiones)> EditExclusions;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void openBank(const QString& remembered);

    TDlgEditComun& m_editor;
    std::unique_ptr<TVM_Q11> m_bank;
    TDlgCondicion4ABS* m_dlgCondicion = nullptr;
};
