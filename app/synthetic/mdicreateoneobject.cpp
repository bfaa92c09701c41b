/*
 * Adds one elliptical object to a copy of the current image. The constructor ties each of the six
 * boxes to a display pattern that is applied whenever the box loses the focus. The load fills the
 * boxes from the current image's bounds through Initialize. Execute reads them, writes a HISTORY
 * line and passes the work to runAddGenerator, whose refuse step checks only the two axes.
 */
#include "synthetic/mdicreateoneobject.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/syntheticimages.h"

mdiCreateOneObject::mdiCreateOneObject()
    : GeneratorWindow(
          {"mdiCreateOneObject", "CreateOneObject", ToolManagement::ttCreateOneObject, 52050, Errors::Untrapped}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
    // When the box loses the focus it is rewritten with the pattern, so 12.3 typed into X shows as
    // 12.30.
    reformatOnLostFocus(txtObjX, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtObjY, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtObjPeak, QStringLiteral("####0.0"));
    reformatOnLostFocus(txtObjLong, QStringLiteral("###0.0"));
    reformatOnLostFocus(txtObjShort, QStringLiteral("###0.0"));
    reformatOnLostFocus(txtObjPA, QStringLiteral("##0.00"));
}

void mdiCreateOneObject::Form_Load() {
    loadGenerator();
    Initialize();
}

void mdiCreateOneObject::Initialize() {
    int16_t Xmax = 0, Ymax = 0;
    SyntheticImages::CurrentBounds(Xmax, Ymax);
    // With Xmax 600 the centre starts at X 400.02. The products are taken in double and then
    // narrowed to float.
    txtObjX->setText(StringOps::SingleToText(float(double(Xmax) * 0.6667)));
    txtObjY->setText(StringOps::SingleToText(float(double(Ymax) * 0.3333)));
    txtObjPeak->setText(QStringLiteral("1000"));
    txtObjLong->setText(StringOps::SingleToText(float(double(Xmax) * 0.2)));
    txtObjShort->setText(StringOps::SingleToText(float(double(Ymax) * 0.1)));
    txtObjPA->setText(QStringLiteral("60"));
}

void mdiCreateOneObject::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateOneObject::cmdExecute_Click() {
    execute([this] {
        const float X = StringOps::TextToSingle(txtObjX->text());
        const float Y = StringOps::TextToSingle(txtObjY->text());
        const float Peak = StringOps::TextToSingle(txtObjPeak->text());
        const float Long = StringOps::TextToSingle(txtObjLong->text());
        const float Short = StringOps::TextToSingle(txtObjShort->text());
        const float PA = StringOps::TextToSingle(txtObjPA->text());
        // General with a dot keeps the history's decimal point the same in every locale.
        auto General = [](float v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); };
        const QString history = QStringLiteral("Add Object at") + General(X) + QStringLiteral(",") + General(Y) +
                                QStringLiteral(" Pk:") + General(Peak) + QStringLiteral(" Lg:") + General(Long) +
                                QStringLiteral(" PA:") + General(PA);
        runAddGenerator(
            QStringLiteral(" Object added to: "), history,
            [=](VBArray<float>& plane) {
                SyntheticImages::Synthetic_AddOneObject(plane, X, Y, Peak, Long, Short, PA);
            },
            [=](int32_t, int32_t) { SyntheticImages::CheckOneObject(Long, Short); });
    });
}
