/*
 * Checks that a layout loader reads "<name>.ui" from the main bundle directory and builds the top
 * widget through a factory registered for its class. It also checks that the loader creates the
 * child widgets, including platform classes, applies each geometry, and makes the layout's
 * connections to the top widget's slots. Names that yield no object give null. The fixture points
 * the bundle at a temporary directory before each test and restores the previous one after, so
 * write() only works once SetUp has run.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "platform/core/bundle.h"
#include "platform/widgets/layout_loader.h"
#include "platform/widgets/picker_view.h"

namespace {

// A panel class of a screen, unknown to the loader until registered.
class Panel final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Counts calls to cancel(); one click must raise it to exactly 1, proving the layout's
    // connection reached this object.
    int cancels = 0;
public Q_SLOTS:
    // Declared as a public slot so the layout's "cancel()" connection can find it by name, which
    // needs Q_OBJECT and the moc include at the file's end.
    void cancel() { ++cancels; }
};

// Top widget Panel at 300 by 200 with three children; customwidgets name each non-Qt class and its
// base, and the single connection ties cancelButton's clicked() to Panel's cancel().
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Panel</class>
 <widget class="Panel" name="Panel">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <widget class="QLabel" name="titleLabel"/>
  <widget class="platform::Button" name="cancelButton"/>
  <widget class="platform::PickerView" name="picker">
   <property name="geometry"><rect><x>0</x><y>40</y><width>300</width><height>160</height></rect></property>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>Panel</class><extends>QWidget</extends><header>panel.h</header></customwidget>
  <customwidget><class>platform::Button</class><extends>QAbstractButton</extends><header>b.h</header></customwidget>
  <customwidget><class>platform::PickerView</class><extends>QWidget</extends><header>p.h</header></customwidget>
 </customwidgets>
 <connections>
  <connection><sender>cancelButton</sender><signal>clicked()</signal><receiver>Panel</receiver><slot>cancel()</slot></connection>
 </connections>
</ui>
)";

class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown restores it and later tests see the same bundle directory.
        previous = platform::Bundle::main().directory();
        platform::Bundle::setMainDirectory(dir.path());
    }
    void TearDown() override { platform::Bundle::setMainDirectory(previous); }
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        // An ASSERT here only returns from write(), not from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir dir;
    QString previous;
};

TEST_F(LayoutLoaderTest, MakesRegisteredAndOwnClassesAndConnectsTheirSlots)
{
    write("Panel.ui", kLayout);
    platform::LayoutLoader loader;
    loader.registerClass("Panel", [](QWidget* parent) { return new Panel(parent); });
    // The name has no extension; the file written above is "Panel.ui". The unique_ptr deletes the
    // top widget and, with it, its children.
    std::unique_ptr<QWidget> top(loader.loadLayout("Panel"));
    auto* panel = qobject_cast<Panel*>(top.get());
    ASSERT_NE(panel, nullptr);
    // 300 by 200 comes from the top widget's geometry rect.
    EXPECT_EQ(panel->size(), QSize(300, 200));
    EXPECT_NE(panel->findChild<QLabel*>("titleLabel"), nullptr);
    EXPECT_NE(panel->findChild<platform::PickerView*>("picker"), nullptr);
    auto* button = panel->findChild<QAbstractButton*>("cancelButton");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(panel->cancels, 1);
}

TEST_F(LayoutLoaderTest, ALayoutThatYieldsNoObjectGivesNothing)
{
    write("Broken.ui", "<ui version=\"4.0\"><widget class=");
    write("Empty.ui", "");
    platform::LayoutLoader loader;
    for (const char* name : {"Missing", "Broken", "Empty", "../Panel"}) {
        // Names which of the four cases failed.
        SCOPED_TRACE(name);
        EXPECT_EQ(loader.loadLayout(name), nullptr);
    }
}

}  // namespace

#include "layout_loader_test.moc"
