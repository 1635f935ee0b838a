// Sprites: the shared unit quad (corners -1..1) placed in window space.
// spritePosition is the sprite's centre and spriteSize its full width and
// height, both in window-space units (the window is 2 wide and 2 high), so a
// corner lands at spritePosition + corner * spriteSize / 2. A sprite of size
// (1, 1) at (0, 0) covers the middle half of the window each way.
#version 330 core

layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 texture_coordinate;

uniform vec2 spritePosition;
uniform vec2 spriteSize;

out vec2 image_coordinate;

void main()
{
    gl_Position = vec4(spritePosition + corner * spriteSize * 0.5, 0.0, 1.0);
    image_coordinate = texture_coordinate;
}
