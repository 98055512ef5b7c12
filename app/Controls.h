// Small controls of the main window that Qt has no exact counterpart for: the list
// box with its click event and drag and drop of its own items, the splitter bar,
// and the up/down spin button pair.
#pragma once

#include <QListWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>

// A single-selection list box. Its click event runs when the user changes the
// selection with the mouse or the keyboard, never when the program changes it.
class TListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TListBox(QWidget* parent = nullptr);

  // The selected index, -1 when nothing is selected.
  int ItemIndex() const;
  // Selects `index` (-1: nothing) without a click event.
  void SetItemIndex(int index);
  // The index of the item under `point` (viewport coordinates); -1 where there is none.
  int ItemAtPos(const QPoint& point) const;

  // The list changes through these without raising click events. An item whose text is
  // blank (empty or only spaces) shows the blank text in grey instead, so that no row is
  // invisible.
  void AddItem(const QString& text);
  void AddItems(const QStringList& texts);
  void SetItemText(int index, const QString& text);
  void DeleteItem(int index);
  void MoveItem(int from, int to);
  void ClearItems();
  void SetBlankText(const QString& text) { FBlankText = text; }

  std::function<void()> OnClick;
  // Returns whether a drag from `source` is accepted.
  std::function<bool(QObject* source)> OnDragOver;
  std::function<void(QObject* source, const QPoint& point)> OnDragDrop;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  template <class F>
  void Quietly(F&& change);
  void ShowText(QListWidgetItem* item, const QString& text) const;
  bool FQuiet = false;
  QString FBlankText;
};

// The bar between the list and the page control; dragging it changes the list's width.
class TSplitter : public QWidget {
  Q_OBJECT
 public:
  explicit TSplitter(QWidget* parent = nullptr);
  std::function<void(int dx)> OnMoved;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FDragging = false;
  int FLastX = 0;
};

// An up/down button pair: the up arrow above, the down arrow below. With the keyboard
// focus it draws a focus mark around the arrows, and the up and down keys click them.
class TSpinButton : public QWidget {
  Q_OBJECT
 public:
  explicit TSpinButton(QWidget* parent = nullptr);
  QToolButton* UpButton() const { return FUp; }
  QToolButton* DownButton() const { return FDown; }
  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int kFocusMargin = 3;
  QToolButton* FUp;
  QToolButton* FDown;
};
