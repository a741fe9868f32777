# Sources of OrvelGUI/graphics, listed one per line.
target_sources(OrvelGUI PRIVATE
)
