# Sources of Quillmere/world, listed one per line.
target_sources(Quillmere PRIVATE
)
