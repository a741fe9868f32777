-- A tour of three widgets of the library, built the way any script builds a GUI: a window with a
-- folding menu and a side menu of buttons that rise under the mouse, and a file chooser dialog
-- over the working folder. Run it with the widgets_demo program (examples/), which gives the
-- folding menu its entries: a script gets the titled panel but cannot add entries to it. Closing
-- the window ends the program.

window = createWidget("Window", 0)
command(window, "setPosition", 1, 2, 0)
command(window, "setDimensions", 34, 14, 0)
createWidget("WindowBar", window, "CloseButton")

side = createWidget("SideMenu", window)
command(side, "setPosition", 1, 1, 0)
command(side, "setRaiseOnMouseOver", "true")
command(side, "setItemSpacing", 0.3)
for i = 1, 6 do
  local item = createWidget("Button", 0, "Item " .. i)
  command(side, "addWidgetItem", item)
end

-- The entries open to the left of the menu, over the free part of the window.
menu = createWidget("Menu", window, "Folding menu")
command(menu, "setPosition", 24, 1, 0)

-- A menu inside a window stays where it is placed; the hint says what can be done with it.
hint = createWidget("TextDisplay", window, "Click an entry of the folding menu to unfold it, and again to fold it.")
command(hint, "setPosition", 1, 12.5, 0)
command(hint, "setDimensions", 32, 1, 0)

chooser = createWidget("FileChooser", 0, ".")
command(chooser, "setPosition", 20, 18, 0)
connect(chooser, "file chosen", function() print("A path was chosen in the file chooser") end)
connect(chooser, "dialog ended", function() print("The file chooser was closed without a choice") end)
