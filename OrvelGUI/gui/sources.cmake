# Sources of OrvelGUI/gui, listed one per line.
target_sources(OrvelGUI PRIVATE
)
