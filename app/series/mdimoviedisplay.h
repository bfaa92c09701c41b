// mdiMovieDisplay: the movie tool's frame display, a child window without a
// title bar and with a white background. It centres itself on the main
// window's client area when it loads; a click on it runs OnClick (the movie
// panel comes to the front). The picture is drawn once per frame.
#pragma once
#include <QWidget>
#include <functional>

#include "base/forminstance.h"
#include "ui_mdimoviedisplay.h"

class mdiMovieDisplay : public QWidget, public FormInstance<mdiMovieDisplay>, public Forms::Ui_mdiMovieDisplay {
    Q_OBJECT
public:
    mdiMovieDisplay();
    void Form_Load();

    // Sizes the picture to Width x Height pixels, whitens it and shows the window.
    void Prepare(int Width, int Height);

    std::function<void()> OnClick;
};
