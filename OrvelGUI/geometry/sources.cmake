# Sources of OrvelGUI/geometry, listed one per line.
target_sources(OrvelGUI PRIVATE
)
