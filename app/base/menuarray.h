// A menu control array: element 0 is a separator that starts hidden; the
// elements from 1 are loaded and unloaded at run time (recent files, the file
// names of the master frames).
#pragma once
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;

class MenuArray {
public:
    // onLoad runs on each element as it is loaded (the recent files attach
    // their command there).
    MenuArray(QMenu* menu, QAction* element0, std::function<void(QAction*)> onLoad = {})
        : menu_(menu), element0_(element0), onLoad_(std::move(onLoad)) {}
    // Element index (0 or a loaded one); nullptr when it is not loaded.
    QAction* element(int index) const;
    // The highest loaded index (0 when only the separator exists).
    int count() const { return static_cast<int>(elements_.size()); }
    // Loads element count() + 1 with the caption and shows it. The caption
    // is a path or a name, shown as it is: its "&" marks no access key.
    QAction* load(const QString& caption);
    // The text that makes a menu show caption as it is ("&" doubled).
    static QString shownAsIs(const QString& caption);
    // Unloads the highest element.
    void unloadLast();

private:
    QMenu* menu_;
    QAction* element0_;
    std::function<void(QAction*)> onLoad_;
    QList<QAction*> elements_;
};
