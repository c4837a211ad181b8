"""Starts Korimo and reads its accessible tree over AT-SPI, as a screen reader would.

Checks that the two grids are named and carry their hints as descriptions, that flag cells are
read as 是 or 否, that the chart describes the drawn cycle, that every button and check box has a
name, and that 周期分析 can be opened through its button's action and shows a named table.
Exit status 0 when everything holds, 1 otherwise.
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
              "点击鼠标右键切换“开启”或“关闭”提示\n"
              # The key that marks a disturbed reading is told where the grid is read.
              "按 Ctrl+D 或在右键菜单中选“标记为不计”，把当天的体温标为受干扰（发烧、晚睡、饮酒等），分析时不计入；再按一次取消。")
LIMIT_S = 60  # a safety net for a start that never comes, not a measurement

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


def main():
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    korimo = subprocess.Popen([sys.argv[1]], env=env)
    try:
        app = wait_for(korimo_app, "Korimo")
        window = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Korimo--V2.0"), "the main window, a frame named Korimo--V2.0")

        cycles = wait_for(lambda: find(window, pyatspi.ROLE_TABLE, "周期列表"), "the table 周期列表")
        records = wait_for(lambda: find(window, pyatspi.ROLE_TABLE, "体温记录"), "the table 体温记录")
        check(cycles.description == GRID1_HINT, "周期列表 carries its hint: " + repr(cycles.description))
        check(records.description == GRID2_HINT, "体温记录 carries its hint: " + repr(records.description))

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
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the accessible tree reads as it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
