"""Starts Korimo and reads its accessible tree over AT-SPI, as a screen reader would.

Checks that the two grids are named and carry their hints as descriptions, that flag cells are
read as 是 or 否, that the chart describes the drawn cycle, that every button and check box has a
name, and that 周期分析 can be opened through its button's action and shows a named table. Then,
as a user of a screen reader works: 今天 presses as a button and offers its menu, its question
answers with 确定 and 取消, a flag toggled by a click or by Space tells its new value, the editor
of a cell is named after its column, and the text fields of the backup and the update windows
are named after their labels. Exit status 0 when everything holds, 1 otherwise.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

GRID1_HINT = ("“起始日期”格式如：“2010-01-01”，或2010/01/01，即同你的电脑日期格式一致\n"
              "“天数”为整数如：28\n"
              "点击鼠标右键切换“开启”或“关闭”提示")
GRID2_HINT = ("“体温”为数字，如“36.5”，不要输入非数字字符\n"
              "“月经”和“同房”直接在表格中点击就可切换“是(√)”或“否(－)”\n"
              "点击鼠标右键切换“开启”或“关闭”提示")
LIMIT_S = 60  # a safety net for a start that never comes, not a measurement
KEY_SPACE = 0x20  # X keysyms
KEY_ESCAPE = 0xff1b
KEY_RETURN = 0xff0d

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def wait_for(find, what):
    """Polls the bus until find() returns something, or the limit passes."""
    deadline = time.monotonic() + LIMIT_S
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes while it is read; read it again
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    raise SystemExit("FAIL  " + what + " never appeared on the accessibility bus")


def descendants(node, depth=0):
    """The tree below node; table cells are left to the table interface."""
    if node is None or depth > 30:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for i in range(node.childCount):
        yield from descendants(node.getChildAtIndex(i), depth + 1)


def find(root, role, name=None):
    """The first node below root of that role (any role for None) and name (any for None)."""
    for node in descendants(root):
        if (role is None or node.getRole() == role) and (name is None or node.name == name):
            return node
    return None


def korimo_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Korimo":
            return app
    return None


def press(button):
    """Presses a button through its action, as a screen reader's user does. A button that opens a
    modal window answers only once that window has closed; the press has happened all the same."""
    action = button.queryAction()
    index = 0
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            index = i
    try:
        action.doAction(index)
    except GLib.GError:
        pass


class Heard:
    """The events of some kinds the program sends over the bus, each with the role and the name of
    what it is about as they read when it came."""

    def __init__(self, *kinds):
        self.events = []
        pyatspi.Registry.registerEventListener(self._hear, *kinds)

    def _hear(self, event):
        try:
            self.events.append((event.type, event.source.getRole(), event.source.name))
        except Exception:  # the source went away meanwhile
            pass

    def clear(self):
        self.events = []

    def wait_for(self, kind, role, name):
        """Serves the bus until such an event came, or the limit passes."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + LIMIT_S / 4
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            if any(k.startswith(kind) and r == role and n == name for k, r, n in self.events):
                return True
            time.sleep(0.05)
        return False


def centre(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(node):
    x, y = centre(node)
    pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1C)


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def text_field_names(dialog):
    return [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT]


def check_today(app, window):
    """今天 presses as a button, its menu one action more; without a cycle holding today it asks for
    the first day of a new one, in a question of Korimo's own that answers 确定 or 取消."""
    today = find(window, pyatspi.ROLE_PUSH_BUTTON, "今天")
    names = action_names(today)
    check(names[:1] == ["Press"] and "ShowMenu" in names, "今天 presses first and offers its menu: %s" % names)
    press(today)
    question = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "Korimo"), "the question of 今天")
    buttons = sorted(n.name for n in descendants(question) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    check(buttons == ["取消", "确定"], "the question answers 确定 or 取消: %s" % buttons)
    press(find(question, pyatspi.ROLE_PUSH_BUTTON, "取消") or find(question, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    wait_for(lambda: None if find(app, pyatspi.ROLE_DIALOG, "Korimo") else True, "the question closing")


def visible_row(records):
    """The first row of the table that the view shows whole, to be clicked."""
    table = records.queryTable()
    shown = records.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for row in range(table.nRows):
        cell = table.getAccessibleAt(row, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if cell.y >= shown.y and cell.y + cell.height <= shown.y + shown.height and cell.height > 0:
            return row
    raise SystemExit("FAIL  体温记录 shows no row whole")


def check_flag_and_editor(records, heard):
    """A flag toggled by a click, then back by Space, tells the cell's new value; the editor that
    opens on a 体温 cell is named 体温."""
    table = records.queryTable()
    headers = [table.getColumnDescription(c) or "" for c in range(table.nColumns)]
    row = visible_row(records)
    flag = table.getAccessibleAt(row, headers.index("月经"))
    before = flag.name
    after = "否" if before == "是" else "是"
    heard.clear()
    click(flag)
    check(heard.wait_for("object:property-change:accessible-name", pyatspi.ROLE_TABLE_CELL, after),
          "a click on 月经 tells its new value %s" % after)
    heard.clear()
    key(KEY_SPACE)
    check(heard.wait_for("object:property-change:accessible-name", pyatspi.ROLE_TABLE_CELL, before),
          "Space on 月经 tells its value %s again" % before)

    temperature = table.getAccessibleAt(row + 1, headers.index("体温"))
    click(temperature)  # current
    heard.clear()
    key(KEY_RETURN)  # its editor opens
    named = heard.wait_for("object:state-changed:focused", pyatspi.ROLE_TEXT, "体温")
    check(named, "the editor of a 体温 cell is a text field named 体温" + ("" if named else ": %s" % heard.events))
    key(KEY_ESCAPE)


def check_backup_window(app, window):
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "数据备份恢复"))
    backup = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "数据备份/恢复"), "the window 数据备份/恢复")
    names = text_field_names(backup)
    check(sorted(names) == sorted(["选择数据备份路径", "选择备份的数据"]),
          "the path fields of 数据备份/恢复 are named by their labels: %s" % names)
    press(find(backup, pyatspi.ROLE_PUSH_BUTTON, "退出"))
    wait_for(lambda: None if find(app, pyatspi.ROLE_DIALOG, "数据备份/恢复") else True, "数据备份/恢复 closing")


def check_update_window(app, window):
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "程序更新"))
    update = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "系统更新"), "the window 系统更新")
    names = text_field_names(update)
    check(sorted(names) == sorted(["当前版本", "最新版本"]),
          "the version fields of 系统更新 are named by their labels: %s" % names)
    press(find(update, pyatspi.ROLE_PUSH_BUTTON, "关闭"))
    wait_for(lambda: None if find(app, pyatspi.ROLE_DIALOG, "系统更新") else True, "系统更新 closing")


def start_update_service(service, folder):
    """The reference update service on a free port, serving the running version: the update window
    opens with no announcement before it. Version.ini beside the program points at it."""
    with open(os.path.join(folder, "version.txt"), "w") as f:
        f.write("2.0")
    server = subprocess.Popen([service, "--port", "0", folder], stdout=subprocess.PIPE, text=True)
    port = server.stdout.readline().split(":")[2].split("/")[0]
    with open(os.path.join(os.path.dirname(sys.argv[1]), "Version.ini"), "w") as f:
        f.write("[Host]\nHost=127.0.0.1:%s/korimo\n[Ver]\nVer=2.0\n" % port)
    return server


def main():
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    service = start_update_service(sys.argv[2], sys.argv[3])
    # Listening from the start: the program is told which events a listener wants.
    heard = Heard("object:property-change:accessible-name", "object:state-changed:focused")
    korimo = subprocess.Popen([sys.argv[1]], env=env)
    try:
        app = wait_for(korimo_app, "Korimo")
        window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Korimo--V2.0"), "the main window, a frame named Korimo--V2.0")

        cycles = wait_for(lambda: find(window, pyatspi.ROLE_TABLE, "周期列表"), "the table 周期列表")
        records = wait_for(lambda: find(window, pyatspi.ROLE_TABLE, "体温记录"), "the table 体温记录")
        check(cycles.description == GRID1_HINT, "周期列表 carries its hint: " + repr(cycles.description))
        # The hint, then the key that marks a disturbed reading.
        check(records.description.startswith(GRID2_HINT + "\n") and "Ctrl+D" in records.description,
              "体温记录 carries its hint and the key of a disturbed reading: " + repr(records.description))

        table = records.queryTable()
        check(table.nRows > 0, "体温记录 has rows: %d" % table.nRows)
        headers = [table.getColumnDescription(c) or "" for c in range(table.nColumns)]
        flag_names = set()
        for column, title in enumerate(headers):
            if title in ("月经", "同房"):
                for row in range(table.nRows):
                    flag_names.add(table.getAccessibleAt(row, column).name)
        check(flag_names and flag_names <= {"是", "否"}, "flag cells are read as 是 or 否: %s" % sorted(flag_names))

        chart = find(window, pyatspi.ROLE_CHART, "体温曲线")
        check(chart is not None, "the chart is a chart named 体温曲线")
        if chart is not None:
            check(chart.description.startswith("基础体温曲线图：起始日期") and "天数" in chart.description,
                  "the chart describes the drawn cycle: " + chart.description)

        unnamed = [n.getRoleName() for n in descendants(window)
                   if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX,
                                      pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_TABLE)
                   and not n.name]
        check(not unnamed, "every button, check box and table of the main window is named: %s" % unnamed)
        demo = find(window, pyatspi.ROLE_CHECK_BOX, "演示数据(点击切换)")
        size = demo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) if demo else None
        check(size is not None and (size.width, size.height) == (125, 35),
              "演示数据 is told at its whole 125 x 35: %s" % (size and (size.width, size.height),))

        check_today(app, window)
        check_flag_and_editor(records, heard)
        check_backup_window(app, window)
        check_update_window(app, window)

        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "周期分析"))
        analysis = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "周期分析"), "the window 周期分析")
        result = wait_for(lambda: find(analysis, pyatspi.ROLE_TABLE, "周期分析结果"), "the table 周期分析结果")
        check(result.queryTable().nRows > 0, "周期分析结果 lists the cycles: %d" % result.queryTable().nRows)
        press(find(analysis, pyatspi.ROLE_PUSH_BUTTON, "关闭"))
    finally:
        korimo.terminate()
        try:
            korimo.wait(LIMIT_S)
        except subprocess.TimeoutExpired:
            korimo.kill()
        service.terminate()
        service.wait()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the accessible tree reads as it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
