// mdiSlideView: the slide show's picture window, a child window without a
// title bar whose picture box receives each slide once. A click brings the
// slide show panel forward.
#pragma once
#include <QWidget>
#include <functional>

#include "base/forminstance.h"
#include "ui_mdislideview.h"

class mdiSlideView : public QWidget, public FormInstance<mdiSlideView>, public Forms::Ui_mdiSlideView {
    Q_OBJECT
public:
    mdiSlideView();
    void Form_Load();

    // Sizes the picture to Width x Height pixels, places the window at
    // (Left, Top) pixels of the main window's client area, blackens the
    // picture and shows the window.
    void Prepare(int Left, int Top, int Width, int Height);
    // Blackens the picture.
    void Clear();

    std::function<void()> OnClick;
};
