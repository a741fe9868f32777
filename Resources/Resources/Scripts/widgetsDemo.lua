-- A tour of three widgets of the library, built the way any script builds a GUI: a window with a
-- folding menu and a side menu of buttons that rise under the mouse, and a file chooser dialog
-- over the working folder. Run it with the widgets_demo program (examples/).

window = createWidget("Window", 0)
command(window, "setPosition", 1, 2, 0)
command(window, "setDimensions", 34, 12, 0)
createWidget("WindowBar", window, "CloseButton")

-- Entries are added to a menu from code; a script gets the titled panel and may place widgets on it.
menu = createWidget("Menu", window, "Folding menu")
command(menu, "setPosition", 1, 1, 0)
hint = createWidget("TextDisplay", menu, "drag me")
command(hint, "setPosition", 0.5, 1.5, 0)
command(hint, "setDimensions", 6, 1, 0)

side = createWidget("SideMenu", window)
command(side, "setPosition", 17, 1, 0)
command(side, "setRaiseOnMouseOver", "true")
command(side, "setItemSpacing", 0.3)
for i = 1, 6 do
  local item = createWidget("Button", 0, "Item " .. i)
  command(side, "addWidgetItem", item)
end

chooser = createWidget("FileChooser", 0, ".")
connect(chooser, "file chosen", function() print("A path was chosen in the file chooser") end)
connect(chooser, "dialog ended", function() print("The file chooser was closed without a choice") end)
