// What the food-bank module registers for the interaction bank: the diet
// window's copy for its alerts, read from the data root's bank file, and the
// window behind the Velmora menu's entry.

#include "diet/ui/DietLinks.h"
#include "foodbank/InteractionBank.h"
#include "foodbank/ModuleSetup.h"
#include "shell/ModuleHooks.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>

namespace {

class InteractionLinksTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(Tresmo::Carpeta);
        QFile f(QDir(root.path()).filePath(Tresmo::Carpeta + u'/' + Tresmo::NombreFichero));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(LineaCodificada(QStringLiteral("|Tabla:CdsF|Nombre:Levotiroxina|Id:2|")) + "\r\n"
                + "|Tabla:CdsR|IdI:2002|IdA:1002|IdF:2|\r\n"
                + "|Tabla:CdsR|IdI:2002|IdA:1003|IdF:2|\r\n"
                + "|Tabla:CdsA|Implicitas:.R7.|Exclusiones:.I45.|Alimento:Soja|Id:1002|\r\n"
                + "|Tabla:CdsA|Alimento:Caf\xe9|Id:1003|\r\n"
                + "|Tabla:CdsI|Recomendacion:En ayunas|Interaccion:Menor absorci\xf3n|Id:2002|\r\n");
        f.close();
        ProgramFixture::SetUp();
    }
};

TEST_F(InteractionLinksTest, TheDietWindowReadsItsOwnCopyOfTheBankFile)
{
    auto& link = DietLinksOf(*context).bancoDeInteracciones;
    ASSERT_TRUE(link);
    const std::shared_ptr<const InteractionBankRows> rows = link();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->farmacos.value(2).Nombre, QStringLiteral("Levotiroxina"));
    ASSERT_EQ(rows->relaciones.value(2).size(), 2);
    EXPECT_EQ(rows->relaciones.value(2)[1].IdA, 1003);
    EXPECT_EQ(rows->alimentos.value(1003).Alimento, QStringLiteral("Café"));
    EXPECT_EQ(rows->alimentos.value(1002).Exclusiones, QStringLiteral(".I45."));
    EXPECT_EQ(rows->alimentos.value(1002).Implicitas, QStringLiteral(".R7."));
    EXPECT_EQ(rows->interacciones.value(2002).Interaccion, QStringLiteral("Menor absorción"));
    // The same copy on the next call: the file is read once.
    EXPECT_EQ(link().get(), rows.get());
    // The run's bank (medicines, the maintenance window) is another instance.
    EXPECT_NE(context->moduleHooks().interactionBank, nullptr);
    EXPECT_EQ(BancoDeInteracciones(*context).CdsF.recordCount(), 1);
}

} // namespace
