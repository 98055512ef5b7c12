#include "app/Controls.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The format of a drag between items of our own list; it carries nothing else.
constexpr char kListItemFormat[] = "application/x-tovek-list-item";
}  // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!FQuiet && OnClick) OnClick();
  });
}

template <class F>
void TListBox::Quietly(F&& change) {
  const bool was = FQuiet;
  FQuiet = true;
  try {
    change();
  } catch (...) {
    FQuiet = was;
    throw;
  }
  FQuiet = was;
}

int TListBox::ItemIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TListBox::SetItemIndex(int index) {
  Quietly([&] {
    if (index < 0 || index >= count()) {
      clearSelection();
      return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  });
}

int TListBox::ItemAtPos(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  return index.isValid() ? index.row() : -1;
}

void TListBox::ShowText(QListWidgetItem* item, const QString& text) const {
  const bool blank = text.trimmed().isEmpty() && !FBlankText.isEmpty();
  item->setText(blank ? FBlankText : text);
  item->setForeground(blank ? palette().brush(QPalette::PlaceholderText) : QBrush());
}

void TListBox::AddItem(const QString& text) {
  Quietly([&] {
    auto* item = new QListWidgetItem;
    ShowText(item, text);
    addItem(item);
  });
}

void TListBox::AddItems(const QStringList& texts) {
  Quietly([&] {
    const int first = count();
    addItems(texts);
    for (int i = 0; i < texts.size(); ++i) {
      if (texts[i].trimmed().isEmpty()) ShowText(item(first + i), texts[i]);
    }
  });
}

void TListBox::SetItemText(int index, const QString& text) {
  if (QListWidgetItem* i = item(index)) ShowText(i, text);
}

void TListBox::DeleteItem(int index) {
  Quietly([&] {
    const bool wasSelected = ItemIndex() == index;
    delete takeItem(index);
    // Like a system list box: deleting the selected item leaves nothing selected.
    if (wasSelected) clearSelection();
  });
}

void TListBox::MoveItem(int from, int to) {
  Quietly([&] {
    const bool wasSelected = ItemIndex() == from;
    QListWidgetItem* item = takeItem(from);
    insertItem(to, item);
    // The moved item is deleted and inserted again, which leaves it unselected.
    if (wasSelected) clearSelection();
  });
}

void TListBox::ClearItems() {
  Quietly([&] { clear(); });
}

void TListBox::mousePressEvent(QMouseEvent* event) {
  // A press below the last item keeps the selection, as on a system list box.
  if (!indexAt(event->position().toPoint()).isValid()) return;
  QListWidget::mousePressEvent(event);
}

void TListBox::startDrag(Qt::DropActions) {
  if (ItemIndex() < 0) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kListItemFormat), QByteArray());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // The drop handler moves the entry itself; the result of the drag changes nothing here.
  drag->exec(Qt::MoveAction);
}

void TListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (OnDragOver && OnDragOver(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (OnDragOver && OnDragOver(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListBox::dropEvent(QDropEvent* event) {
  if (!OnDragOver || !OnDragOver(event->source())) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (OnDragDrop) OnDragDrop(event->source(), event->position().toPoint());
}

TSplitter::TSplitter(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitHCursor);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FDragging = true;
  FLastX = qRound(event->globalPosition().x());
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  const int x = qRound(event->globalPosition().x());
  const int dx = x - FLastX;
  FLastX = x;
  if (dx != 0 && OnMoved) OnMoved(dx);
}

void TSplitter::mouseReleaseEvent(QMouseEvent*) {
  FDragging = false;
}

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  FUp->setObjectName(QStringLiteral("UpButton"));
  FDown->setObjectName(QStringLiteral("DownButton"));
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {FUp, FDown}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  setFocusPolicy(Qt::TabFocus);
  connect(FUp, &QToolButton::clicked, this, [this] {
    if (OnUpClick) OnUpClick();
  });
  connect(FDown, &QToolButton::clicked, this, [this] {
    if (OnDownClick) OnDownClick();
  });
}

void TSpinButton::resizeEvent(QResizeEvent*) {
  // The arrows leave a margin where the focus mark is drawn.
  const QRect inner =
      rect().marginsRemoved(QMargins(kFocusMargin, kFocusMargin, kFocusMargin, kFocusMargin));
  const int half = inner.height() / 2;
  FUp->setGeometry(inner.left(), inner.top(), inner.width(), half);
  FDown->setGeometry(inner.left(), inner.top() + half, inner.width(), inner.height() - half);
}

void TSpinButton::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Highlight));
  pen.setWidth(kFocusMargin - 1);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  const qreal inset = (kFocusMargin - 1) / 2.0;
  painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset - 1, -inset - 1));
}

void TSpinButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TSpinButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TSpinButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up && OnUpClick) {
    OnUpClick();
  } else if (event->key() == Qt::Key_Down && OnDownClick) {
    OnDownClick();
  } else {
    QWidget::keyPressEvent(event);
  }
}
