# Sources of OrvelGUI/widgets, listed one per line.
target_sources(OrvelGUI PRIVATE
)
